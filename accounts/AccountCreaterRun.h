#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

// One run of the server's account tool: "accountcreater USER PASSWORD" in the
// DataServer folder. Only one run at a time; the tool gets no input (its
// input channel is closed once it starts, so a tool that asks for something
// reads the end of input and stops). Only a normal exit with code 0 counts as
// success; a crash is a failure whatever its exit code. The password never
// leaves this class in the tool's output: wherever it stands as a word of
// its own, it is masked.
//
// The tool takes the password on its command line, as its interface wants,
// so it shows in the process list while the tool runs.
//
// Destroying the object while the tool runs disconnects it and ends the
// tool; no finished() comes after that.
class AccountCreaterRun : public QObject
{
    Q_OBJECT

public:
    explicit AccountCreaterRun(QObject* parent = nullptr);
    ~AccountCreaterRun() override;

    bool isRunning() const { return process != nullptr; }

    // Starts the tool without waiting; false (and nothing started) while a
    // run is under way. A program that cannot be started ends the run with
    // finished(false, false, empty text) from the event loop.
    bool start(const QString& program, const QString& workingFolder, const QString& user, const QString& password);

    // A user name the tool may be given: 1 to 15 ASCII letters and digits
    // (it becomes a command-line argument and a folder name).
    static bool isValidUserName(const QString& user);
    // The DataServer folder that holds an account root: the root's parent,
    // after cleaning the path (so "/r/DataServer/account/" gives
    // "/r/DataServer"); empty for an empty root.
    static QString dataServerFolderFor(const QString& accountRoot);
    // text with the secret (as given, and trimmed) replaced by asterisks
    // wherever it stands as a word of its own; inside another word it is
    // left alone, and so is a secret equal to the user name (in any letter
    // case), which the tool shows as the name.
    static QString maskSecret(const QString& text, const QString& secret, const QString& user = QString());

Q_SIGNALS:
    // ok: normal exit with code 0. output: standard output then standard
    // error, in the local 8-bit encoding, masked and trimmed.
    void finished(bool ok, bool crashed, const QString& output);

private:
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);
    void onProcessError(QProcess::ProcessError error);
    void endRun(bool ok, bool crashed, const QString& output);

    QProcess* process = nullptr;
    QString secret;
    QString userName;
};
