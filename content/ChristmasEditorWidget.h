#pragma once

#include <QString>
#include <QWidget>

class FirstShowBuilder;
class QPlainTextEdit;

// Section "Natal" of the events hub: Data/ChristmasMission.txt as raw
// Latin-1 text in a plain-text editor, saved through the GameServer write
// step (backup first) with the GM reload hint. The text is neither parsed
// nor checked here.
class ChristmasEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChristmasEditorWidget(QWidget* parent = nullptr);

    // Data/ChristmasMission.txt under the folder, then onReloadText().
    void setGameServerPath(const QString& gameServerDir);
    void reload();

Q_SIGNALS:
    void statusMessage(const QString& msg, bool isError);

public Q_SLOTS:
    void onReloadText();
    void onSave();

private:
    void setupUi();
    // Puts what the last reload found into the editor.
    void showText();

    // What the last reload found at filePath.
    enum class FileState { NoPath, Missing, Unreadable, Loaded };

    QString filePath;
    FileState state = FileState::NoPath;
    QString readError;
    // The editor's contents, kept until the editor is built.
    QString loadedText;
    QString placeholder;
    QPlainTextEdit* editor = nullptr;
    FirstShowBuilder* firstShow = nullptr;
};
