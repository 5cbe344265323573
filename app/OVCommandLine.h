#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What a start was asked on its command line, read before Qt starts so that a request for help, a
// wrong option or a missing display is answered without one. Qt's own options are recognised and
// handed on to Qt; everything else that looks like an option and is not ours is an error.
class OVCommandLine {
public:
    enum class Request { Run, Help, Version, Error };

    static OVCommandLine parse(int argc, char** argv);
    // The text --help prints: the files, our options, the Qt options handed on and where the
    // settings and logs are.
    static QString usage();

    Request request() const { return m_request; }
    // One line naming the option that could not be used, for standard error.
    const QString& error() const { return m_error; }
    // The files to open, as given; one named like an option is there only when it came after "--"
    // and is made absolute, so nothing later mistakes it for an option.
    const QStringList& files() const { return m_files; }
    bool wantsNewDocument() const { return m_newDocument; }
    // The value of Qt's -platform and -display options, empty when not given.
    const QString& platformOption() const { return m_platform; }
    const QString& displayOption() const { return m_display; }
    // The program's name and the Qt options with their values, in their order: all Qt is given, so
    // a file named like a Qt option is never taken by it. Points into the argv parse() was given.
    std::vector<char*>& qtArguments() { return m_qtArguments; }

private:
    void fail(const QString& message);

    Request m_request = Request::Run;
    QString m_error;
    QStringList m_files;
    bool m_newDocument = false;
    QString m_platform;
    QString m_display;
    std::vector<char*> m_qtArguments;
};
