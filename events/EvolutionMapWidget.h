#pragma once

#include <QWidget>

class FirstShowBuilder;
class QTextBrowser;

// Section "Evolucao" of the events hub: a read-only reference of the game
// server's character evolution chain and the conditions of each step, tied
// to the event template NPCEvento_Progressao.txt (blocks 500..509 follow the
// chain). The rules live in the server; this page only shows them. Its
// button asks the hub to open that template in the editor.
class EvolutionMapWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EvolutionMapWidget(QWidget* parent = nullptr);

    // The help text shown, as HTML.
    static QString helpHtml();

Q_SIGNALS:
    void openProgressaoTemplate();

private:
    void setupUi();

    QTextBrowser* browser = nullptr;
    FirstShowBuilder* firstShow = nullptr;
};
