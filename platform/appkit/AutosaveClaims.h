#pragma once

#include <QSet>
#include <QString>

// Which autosaves in the autosave folder belong to a program still running. Each run that writes or
// takes over autosaves holds a lock on a file of its own in the folder's hidden ".runs" folder for as
// long as it lives, and lists beside that file the autosaves it owns. The system lets go of the lock
// when the process ends, however it ends, so a later start tells the autosaves of a run that crashed
// (free to take over) from those of a run still going (never touched), whatever process ids were
// reused meanwhile. Every start shares the folder: they may run on other displays or sessions.
class AutosaveClaims {
public:
    explicit AutosaveClaims(QString folder);
    // A run that ends normally takes its lock and its list away; the autosaves stay for the next one.
    ~AutosaveClaims();
    AutosaveClaims(const AutosaveClaims&) = delete;
    AutosaveClaims& operator=(const AutosaveClaims&) = delete;

    const QString& folder() const { return m_folder; }

    // Notes that this run owns the autosave named fileName (in the folder). Called before the
    // autosave is written, so no other start takes it while it is being made.
    void claim(const QString& fileName);
    void release(const QString& fileName);
    const QSet<QString>& claimed() const { return m_claimed; }

    // The names that other runs still running own. What runs that ended left of their own files is
    // removed on the way.
    QSet<QString> claimedByOtherRuns() const;

    // Holds other starts off while this one takes over autosaves: between looking for free ones and
    // claiming them, another start would see the same ones free. Blocks while another start holds it.
    class TakeOver {
    public:
        explicit TakeOver(const AutosaveClaims& claims);
        ~TakeOver();
        TakeOver(const TakeOver&) = delete;
        TakeOver& operator=(const TakeOver&) = delete;

    private:
        int m_fd = -1;
    };

    // The hidden folder of the runs' locks and lists.
    QString runsFolder() const;

private:
    bool ensureLock();
    void writeList();

    QString m_folder;
    QString m_id;
    int m_lockFd = -1;
    bool m_lockTried = false;
    QSet<QString> m_claimed;
};
