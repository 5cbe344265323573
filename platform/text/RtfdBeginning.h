#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/FileWrapper.h"

#include <QString>

#include <memory>

// The beginning of an RTFD directory, for a reader that shows or reports only so much of a script:
// its "TXT.rtf" read up to textBytes (an RTF reader takes what a cut stream holds), and its other
// members as FileWrapper reads them, within limits. Memory then stays in proportion to textBytes,
// however long the script is. Members are never followed through links; a text file that is not a
// regular file of its own (a link, a pipe, a device) fails the read.
namespace RtfdBeginning {

std::shared_ptr<FileWrapper> read(const QString& directoryPath, qint64 textBytes,
                                  const FileWrapper::ReadingLimits& limits, Error* error);

} // namespace RtfdBeginning
