/*
 * Gives the application one look in two modes, dark and light. QelTheme::apply installs Fusion, a
 * palette, a font, two event filters and one style sheet that holds the rules of both modes; a
 * property on the application names the current mode, and a mark of the same name on a widget
 * decides which rules reach it. The style functions for inputs set object names that those rules
 * select, while the functions that return a sheet leave it to the caller to set. The colour
 * functions find the ground behind a widget and shift a text colour until it reads there, which
 * works only once apply has installed the sheet.
 */
#include "QelTheme.h"

#include "LegibleTextFilter.h"
#include "ModeRestyler.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QFont>
#include <QFrame>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QStringList>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// The preferred mode lives in the manager's store, next to the project paths.
QString storeOrganisation() { return QStringLiteral("ZRProject"); }
QString storeApplication() { return QStringLiteral("QEL"); }
QString themeKey() { return QStringLiteral("theme"); }

// Equals the box the sheets give a path field: 20 px of content, 2 x 8 padding and 2 x 1 border
// make 38.
const int kInputMinimumHeight = 38;
// The browse button rule takes 2 x 4 padding and 2 x 1 border out of these 36 px, which leaves 26
// for the text.
const int kBrowseButtonWidth = 36;
// A shade made legible aims a little above 4.5, so that it also reads on the
// neighbouring grounds of the mode (a tab pane is a shade lighter than the window).
const double kLegible = 4.8;

// ---- global sheet, dark -------------------------------------------------

const char kDarkGeneral[] =
    "QMainWindow { background-color: #1a1a2e; }\n"
    "QDialog { background-color: #1a1a2e; }\n"
    "QWidget { color: #e8e8f0; }\n"
    "QLabel { background-color: transparent; color: #e8e8f0; }\n"
    "QLabel#AppTitle { font-size: 22px; font-weight: 700; color: #ffffff; background: transparent; }\n"
    "QLabel#AppSubtitle { font-size: 12px; color: #9898b0; background: transparent; }\n"
    "QLabel#SectionTitle { font-size: 18px; font-weight: 700; color: #ffffff; background: transparent; }\n"
    "QLabel#HeaderTitle { font-size: 20px; font-weight: 700; color: #ffffff; background: transparent; border: none; }\n"
    "QLabel#HeaderSubtitle { font-size: 11px; color: rgba(255, 255, 255, 0.82); background: transparent; border: none; }\n"
    "QLabel#HeaderLabel { color: rgba(255, 255, 255, 0.92); font-weight: 600; background: transparent; border: none; }\n"
    "QLabel#TypeBadge { border-radius: 6px; padding: 3px 10px; font-weight: 700; font-size: 11px; }\n"
    "QGroupBox { background-color: #222236; border: 1px solid #3a3a55; border-radius: 12px; margin-top: 14px; "
    "padding: 18px 16px 16px 16px; font-weight: 600; color: #c8c8e0; }\n"
    "QGroupBox::title { subcontrol-origin: margin; left: 14px; padding: 0 8px; color: #ffffff; background-color: #222236; }\n"
    "QCheckBox { spacing: 8px; color: #c8c8e0; background-color: transparent; }\n"
    "QCheckBox:disabled { color: #707088; }\n"
    "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #8a8aa4; border-radius: 4px; "
    "background-color: #1e1e32; }\n"
    "QCheckBox::indicator:hover { border-color: #5b8def; }\n"
    "QCheckBox::indicator:checked { background-color: #5b8def; border-color: #5b8def; image: url(:/qel/theme/check.png); }\n"
    "QCheckBox::indicator:disabled { background-color: #1e1e30; border-color: #454560; }\n"
    "QCheckBox::indicator:checked:disabled { background-color: #2a2a42; border-color: #454560; "
    "image: url(:/qel/theme/check-disabled-dark.png); }\n"
    "QScrollArea { border: none; background-color: #1a1a2e; }\n"
    "QSplitter::handle { background-color: #3a3a55; }\n"
    "QTabWidget::pane { border: 1px solid #3a3a55; border-radius: 0 0 8px 8px; background: #1e1e32; }\n"
    "QTabBar::tab { background: #252538; color: #9898b0; padding: 8px 18px; margin-right: 3px; border: 1px solid #3a3a55; "
    "border-bottom: none; border-top-left-radius: 8px; border-top-right-radius: 8px; }\n"
    "QTabBar::tab:selected { background: #2e3a6a; color: #ffffff; font-weight: 700; }\n"
    "QTabBar::tab:hover:!selected { background: #2f2f48; }\n"
    "QTableView, QTreeWidget, QListWidget { background-color: #1e1e32; color: #e0e0f0; border: 1px solid #3a3a55; "
    "alternate-background-color: #252538; gridline-color: #3a3a55; }\n"
    "QTableView::item:selected, QTreeWidget::item:selected, QListWidget::item:selected { background-color: #4a6090; }\n"
    "QHeaderView::section { background-color: #2a2a42; color: #b0b0c8; border: 1px solid #3a3a55; padding: 6px 8px; font-weight: 700; }\n"
    "QMenuBar { background-color: #1e1e32; color: #e0e0f0; border-bottom: 1px solid #3a3a55; }\n"
    "QMenuBar::item:selected { background-color: #3a3a55; }\n"
    "QMenu { background-color: #252538; color: #e0e0f0; border: 1px solid #3a3a55; }\n"
    "QMenu::item:selected { background-color: #4a6090; }\n"
    "QStatusBar { background: #141424; color: #9898b0; border-top: 1px solid #3a3a55; }\n"
    "QDialogButtonBox { background-color: transparent; }\n"
    "QDialogButtonBox QPushButton { min-width: 88px; min-height: 34px; }\n"
    "QToolTip { background-color: #2a2a42; color: #e8e8f0; border: 1px solid #5b8def; padding: 4px 8px; }\n";

// The object names are the ones set by styleLineEdit, styleSpinBox, styleComboBox and
// styleTextArea, so a name changed here has to change there. The focus rules trade padding for
// border so that the text does not move: 1 + 9 px at the top becomes 2 + 8, and on the left of the
// search field 1 + 36 becomes 2 + 35. Keep those sums equal when changing either number.
const char kDarkInputs[] =
    "QLineEdit#QelInput, QSpinBox#QelInput, QComboBox#QelInput { background-color: #2a2a42; color: #f0f0f8; "
    "border: 1px solid #454560; border-radius: 10px; padding: 9px 14px; min-height: 22px; "
    "selection-background-color: #5b8def; selection-color: #ffffff; }\n"
    "QLineEdit#QelInput:hover, QSpinBox#QelInput:hover, QComboBox#QelInput:hover { border-color: #5a5a78; background-color: #2e2e48; }\n"
    "QLineEdit#QelInput:focus, QSpinBox#QelInput:focus, QComboBox#QelInput:focus { border: 2px solid #5b8def; "
    "padding: 8px 13px; background-color: #32324e; }\n"
    "QLineEdit#QelInput:disabled, QSpinBox#QelInput:disabled { background-color: #1e1e30; color: #707088; border-color: #333348; }\n"
    "QLineEdit#QelInputSearch { background-color: #2a2a42; color: #f0f0f8; border: 1px solid #454560; border-radius: 10px; "
    "padding: 9px 14px 9px 36px; min-height: 22px; selection-background-color: #5b8def; }\n"
    "QLineEdit#QelInputSearch:hover { border-color: #5a5a78; background-color: #2e2e48; }\n"
    "QLineEdit#QelInputSearch:focus { border: 2px solid #50b86c; padding: 8px 13px 8px 35px; background-color: #32324e; }\n"
    "QLineEdit#QelInputPath { background-color: #1e1e32; color: #d8e4ff; border: 1px solid #3d4a68; border-radius: 8px; "
    "padding: 8px 12px; min-height: 20px; font-family: \"JetBrains Mono\", \"SF Mono\", \"Consolas\", monospace; "
    "font-size: 11px; selection-background-color: #4a6090; }\n"
    "QLineEdit#QelInputPath:hover { border-color: #5b8def; }\n"
    "QLineEdit#QelInputPath:focus { border: 2px solid #5b8def; padding: 7px 11px; background-color: #252538; }\n"
    "QLineEdit#QelInputHeader { background-color: rgba(255, 255, 255, 0.12); color: #ffffff; "
    "border: 1px solid rgba(255, 255, 255, 0.28); border-radius: 10px; padding: 9px 14px; min-height: 22px; "
    "selection-background-color: rgba(255, 255, 255, 0.35); selection-color: #ffffff; }\n"
    "QLineEdit#QelInputHeader:hover { background-color: rgba(255, 255, 255, 0.18); border-color: rgba(255, 255, 255, 0.40); }\n"
    "QLineEdit#QelInputHeader:focus { background-color: rgba(255, 255, 255, 0.22); border: 2px solid rgba(255, 255, 255, 0.55); "
    "padding: 8px 13px; }\n"
    "QTextEdit#QelTextArea { background-color: #2a2a42; color: #f0f0f8; border: 1px solid #454560; border-radius: 10px; "
    "padding: 10px 14px; selection-background-color: #5b8def; }\n"
    "QTextEdit#QelTextArea:focus { border: 2px solid #5b8def; padding: 9px 13px; }\n"
    "QSpinBox#QelInput::up-button, QSpinBox#QelInput::down-button { background: #353550; border: none; width: 18px; border-radius: 4px; }\n"
    "QSpinBox#QelInput::up-button:hover, QSpinBox#QelInput::down-button:hover { background: #454568; }\n"
    "QComboBox#QelInput::drop-down { border: none; width: 28px; background: transparent; }\n"
    "QSpinBox#QelInput::up-arrow { image: url(:/qel/theme/arrow-up-dark.png); width: 10px; height: 6px; }\n"
    "QSpinBox#QelInput::down-arrow { image: url(:/qel/theme/arrow-down-dark.png); width: 10px; height: 6px; }\n"
    "QComboBox#QelInput::down-arrow { image: url(:/qel/theme/arrow-down-dark.png); width: 10px; height: 6px; }\n"
    "QComboBox#QelInput QAbstractItemView { background: #252538; color: #e8e8f0; selection-background-color: #4a6090; "
    "border: 1px solid #3d3d58; border-radius: 6px; padding: 4px; }\n";

// ---- global sheet, light ------------------------------------------------

const char kLightGeneral[] =
    "QMainWindow { background-color: #F5F5F7; }\n"
    "QDialog { background-color: #F5F5F7; }\n"
    "QWidget { color: #1D1D1F; }\n"
    "QLabel { background-color: transparent; color: #1D1D1F; }\n"
    "QLabel#AppTitle { font-size: 22px; font-weight: 600; color: #1D1D1F; background: transparent; }\n"
    "QLabel#AppSubtitle { font-size: 12px; color: #86868B; background: transparent; }\n"
    "QLabel#SectionTitle { font-size: 17px; font-weight: 600; background: transparent; }\n"
    "QLabel#HeaderTitle { font-size: 20px; font-weight: 700; color: #ffffff; background: transparent; }\n"
    "QLabel#HeaderSubtitle { font-size: 11px; color: rgba(255, 255, 255, 0.85); background: transparent; }\n"
    "QLabel#HeaderLabel { color: rgba(255, 255, 255, 0.95); font-weight: 600; background: transparent; }\n"
    "QGroupBox { background-color: #FFFFFF; border: 1px solid #E5E5EA; border-radius: 16px; margin-top: 14px; "
    "padding: 18px 16px 16px 16px; font-weight: 600; }\n"
    "QGroupBox::title { subcontrol-origin: margin; left: 14px; padding: 0 6px; color: #1D1D1F; background-color: #FFFFFF; }\n"
    "QCheckBox { spacing: 8px; background-color: transparent; }\n"
    "QCheckBox:disabled { color: #8E8E93; }\n"
    "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid #86868B; border-radius: 4px; "
    "background-color: #FFFFFF; }\n"
    "QCheckBox::indicator:hover { border-color: #007AFF; }\n"
    "QCheckBox::indicator:checked { background-color: #007AFF; border-color: #007AFF; image: url(:/qel/theme/check.png); }\n"
    "QCheckBox::indicator:disabled { background-color: #F2F2F7; border-color: #C7C7CC; }\n"
    "QCheckBox::indicator:checked:disabled { background-color: #E5E5EA; border-color: #C7C7CC; "
    "image: url(:/qel/theme/check-disabled-light.png); }\n"
    "QScrollArea { border: none; background-color: #F5F5F7; }\n"
    "QTabWidget::pane { border: 1px solid #D2D2D7; background: #FFFFFF; }\n"
    "QTabBar::tab { background: #EBEBEF; padding: 8px 16px; border: 1px solid #D2D2D7; border-bottom: none; "
    "border-top-left-radius: 8px; border-top-right-radius: 8px; }\n"
    "QTabBar::tab:selected { background: #FFFFFF; font-weight: 600; }\n"
    "QTableView, QTreeWidget, QListWidget { background: #FFFFFF; border: 1px solid #E5E5EA; alternate-background-color: #F9F9FB; }\n"
    "QHeaderView::section { background: #F2F2F7; border: 1px solid #E5E5EA; padding: 6px; font-weight: 600; }\n";

// Uses the same object names as the dark inputs, so a change of mode renames nothing. Fields
// without a colour of their own here, such as the search and path fields, take their text colour
// from the QWidget rule of the light general sheet. The focus rules keep border plus padding
// constant, as in the dark sheet.
const char kLightInputs[] =
    "QLineEdit#QelInput, QSpinBox#QelInput, QComboBox#QelInput { background-color: #FFFFFF; color: #1D1D1F; "
    "border: 1px solid #D2D2D7; border-radius: 10px; padding: 9px 14px; min-height: 22px; selection-background-color: #007AFF; }\n"
    "QLineEdit#QelInput:hover, QSpinBox#QelInput:hover { border-color: #AEAEB2; }\n"
    "QLineEdit#QelInput:focus, QSpinBox#QelInput:focus, QComboBox#QelInput:focus { border: 2px solid #007AFF; padding: 8px 13px; }\n"
    "QLineEdit#QelInputSearch { background-color: #FFFFFF; border: 1px solid #D2D2D7; border-radius: 10px; "
    "padding: 9px 14px 9px 36px; min-height: 22px; }\n"
    "QLineEdit#QelInputSearch:focus { border: 2px solid #34C759; padding: 8px 13px 8px 35px; }\n"
    "QLineEdit#QelInputPath { background-color: #F9F9FB; border: 1px solid #D2D2D7; border-radius: 8px; padding: 8px 12px; "
    "min-height: 20px; font-family: \"JetBrains Mono\", \"SF Mono\", \"Consolas\", monospace; font-size: 11px; }\n"
    "QLineEdit#QelInputPath:focus { border: 2px solid #007AFF; padding: 7px 11px; }\n"
    "QLineEdit#QelInputHeader { background-color: rgba(255, 255, 255, 0.85); color: #1D1D1F; "
    "border: 1px solid rgba(255, 255, 255, 0.9); border-radius: 10px; padding: 9px 14px; }\n"
    "QLineEdit#QelInputHeader:focus { border: 2px solid #007AFF; padding: 8px 13px; }\n"
    "QTextEdit#QelTextArea { background-color: #FFFFFF; border: 1px solid #D2D2D7; border-radius: 10px; padding: 10px 14px; }\n"
    "QTextEdit#QelTextArea:focus { border: 2px solid #007AFF; padding: 9px 13px; }\n"
    "QSpinBox#QelInput::up-button, QSpinBox#QelInput::down-button { background: #E5E5EA; border: none; width: 18px; border-radius: 4px; }\n"
    "QSpinBox#QelInput::up-button:hover, QSpinBox#QelInput::down-button:hover { background: #D2D2D7; }\n"
    "QComboBox#QelInput::drop-down { border: none; width: 28px; background: transparent; }\n"
    "QSpinBox#QelInput::up-arrow { image: url(:/qel/theme/arrow-up-light.png); width: 10px; height: 6px; }\n"
    "QSpinBox#QelInput::down-arrow { image: url(:/qel/theme/arrow-down-light.png); width: 10px; height: 6px; }\n"
    "QComboBox#QelInput::down-arrow { image: url(:/qel/theme/arrow-down-light.png); width: 10px; height: 6px; }\n";


// ---- global sheet, components ---------------------------------------------
// Widgets that many pages share and that look the same wherever they are: the
// cards (dark in both modes, as every page asks for the dark card), the "…"
// browse buttons beside path fields, the main window's sidebar and the events
// hub's section navigation. They live in the application sheet so that no
// widget carries a copy of its own.

const char kCardDark[] = "QWidget#Card { background: #222236; border: 1px solid #3a3a55; border-radius: 14px; }\n";
// Reached only through cardStyle; the application sheet uses the dark card in both modes.
const char kCardLight[] = "QWidget#Card { background: #FFFFFF; border: 1px solid #E5E5EA; border-radius: 16px; }\n";

// The dark secondary button with room for "…" in its fixed 36 px.
const char kBrowseButton[] =
    "QPushButton#QelBrowseButton { background: #2f2f48; color: #c8d8ff; border: 1px solid #4a4a68; border-radius: 10px; "
    "padding: 10px 4px; font-weight: 600; }\n"
    "QPushButton#QelBrowseButton:hover { background: #3a3a58; }\n"
    "QPushButton#QelBrowseButton:disabled { color: #555; }\n";

// QelTheme::groundBehind repeats the sidebar colour, and for the events navigation the tint
// already blended with the window colour, because it cannot read them from here. Change both
// places together, or text colours are tested against the wrong ground.
const char kDarkComponents[] =
    "QFrame#Sidebar { background: #14142a; border-right: 1px solid #2a2a45; }\n"
    "QWidget#EventsNav { background: rgba(255,255,255,0.03); border-radius: 10px; }\n"
    "QWidget#EventsNav QPushButton { text-align: left; border: none; color: #c8c8d8; padding: 8px 10px; background: transparent; }\n"
    "QWidget#EventsNav QPushButton:checked { background: rgba(52,152,219,0.22); color: #ffffff; font-weight: 600; }\n";

// The light sidebar buttons (dark text, white when selected) sit on a light sidebar.
const char kLightComponents[] =
    "QFrame#Sidebar { background: #E8E8ED; border-right: 1px solid #D2D2D7; }\n"
    "QWidget#EventsNav { background: rgba(0,0,0,0.03); border-radius: 10px; }\n"
    "QWidget#EventsNav QPushButton { text-align: left; border: none; color: #3A3A3C; padding: 8px 10px; background: transparent; }\n"
    "QWidget#EventsNav QPushButton:checked { background: rgba(0,122,255,0.14); color: #1D1D1F; font-weight: 600; }\n";

// ---- push buttons ---------------------------------------------------------

const char kPrimaryDark[] =
    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b8def, stop:1 #3d6fd4); color: white; "
    "border: none; border-radius: 10px; padding: 10px 18px; font-weight: 700; }\n"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6b9dff, stop:1 #4d7fe4); }\n"
    "QPushButton:disabled { background: #2a3550; color: #666; }\n";

// Like the other button sheets below, this carries no mode mark. It is meant for a widget's own
// sheet, where neither the application sheet nor ModeRestyler exchanges it for the other mode.
const char kPrimaryLight[] =
    "QPushButton { background: #007AFF; color: white; border: none; border-radius: 10px; padding: 10px 18px; font-weight: 600; }\n"
    "QPushButton:hover { background: #0066D6; }\n"
    "QPushButton:disabled { background: #B0D4FF; color: #F5F5F7; }\n";

// kBrowseButton repeats these colours with less padding. In a button 36 px wide, 2 x 18 padding
// and 2 x 1 border would already take 38 and leave no room for a text.
const char kSecondaryDark[] =
    "QPushButton { background: #2f2f48; color: #c8d8ff; border: 1px solid #4a4a68; border-radius: 10px; "
    "padding: 10px 18px; font-weight: 600; }\n"
    "QPushButton:hover { background: #3a3a58; }\n"
    "QPushButton:disabled { color: #555; }\n";

const char kSecondaryLight[] =
    "QPushButton { background: #FFFFFF; color: #007AFF; border: 1px solid #D2D2D7; border-radius: 10px; "
    "padding: 10px 18px; font-weight: 600; }\n"
    "QPushButton:hover { background: #F2F2F7; }\n";

// The two gradient stops apply to the idle state; hovering replaces the gradient with one flat,
// lighter red.
const char kDangerDark[] =
    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e74c3c, stop:1 #c0392b); color: white; "
    "border: none; border-radius: 10px; padding: 10px 18px; font-weight: 700; }\n"
    "QPushButton:hover { background: #f05a4a; }\n"
    "QPushButton:disabled { background: #4a2828; color: #666; }\n";

const char kDangerLight[] =
    "QPushButton { background: #FF3B30; color: white; border: none; border-radius: 10px; padding: 10px 18px; font-weight: 600; }\n"
    "QPushButton:hover { background: #E0352B; }\n";

// The single argument fills both places marked %1, so the button keeps its colour while the
// pointer is over it. The disabled rule is fixed and ignores the accent.
const char kAccentButton[] =
    "QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 8px 14px; "
    "font-weight: 600; min-height: 20px; }\n"
    "QPushButton:hover { background: %1; }\n"
    "QPushButton:disabled { background: #444; color: #888; }\n";

// ---- sidebar buttons ----------------------------------------------------

const char kSidebarSelectedDark[] =
    "QPushButton { text-align: left; border: none; border-radius: 10px; padding: 11px 14px; "
    "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #3d5a9e, stop:1 #5b4a9e); color: #ffffff; font-weight: 700; }\n";

// Alignment, border, radius and padding equal those of the selected sheet, so the text keeps its
// place when the selection moves to another button. The pair for the light mode follows the same
// rule with 10 px of vertical padding instead of 11.
const char kSidebarIdleDark[] =
    "QPushButton { text-align: left; border: none; border-radius: 10px; padding: 11px 14px; "
    "background: transparent; color: #b8b8d0; font-weight: 500; }\n"
    "QPushButton:hover { background: rgba(255,255,255,0.06); color: #ffffff; }\n";

const char kSidebarSelectedLight[] =
    "QPushButton { text-align: left; border: none; border-radius: 10px; padding: 10px 14px; "
    "background: #FFFFFF; color: #1D1D1F; font-weight: 600; }\n";

// The hover rule gives just a background, so the text colour of the idle rule stays in force under
// the pointer.
const char kSidebarIdleLight[] =
    "QPushButton { text-align: left; border: none; border-radius: 10px; padding: 10px 14px; "
    "background: transparent; color: #3A3A3C; font-weight: 500; }\n"
    "QPushButton:hover { background: rgba(255,255,255,0.55); }\n";

// ---- other single widgets -------------------------------------------------

// The declarations of a log view, for both kinds of text view a log may be.
const char kLogView[] =
    "{ background: #0d0d14; color: #e0e0f0; border: 1px solid #2a2a42; border-radius: 12px; padding: 8px; "
    "font-family: \"JetBrains Mono\", \"SF Mono\", \"Consolas\", monospace; selection-background-color: #4a6090; }\n";

// Holds colours only, and reaches only a label whose object name is TypeBadge. The radius, padding
// and font of the badge come from the rule for that name in the dark general sheet.
const char kTypeBadge[] = "QLabel#TypeBadge { background: %1; color: white; }";

// The gradient runs from left (%1) to right (%2). The label rule clears background and border of
// labels inside the bar, so that the gradient shows through behind their text.
const char kHeaderBar[] =
    "QWidget#HeaderBar { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); "
    "border: none; border-radius: 0px; min-height: 72px; }\n"
    "QWidget#HeaderBar QLabel { background: transparent; border: none; }\n"
    "QWidget#HeaderBar QPushButton { min-height: 38px; }\n";

// The sheets are read as Latin-1, so they have to stay plain ASCII: a character such as "…"
// written into one would take several bytes in the source and come out as several wrong
// characters.
QString pick(QelTheme::Mode mode, const char* dark, const char* light)
{
    return QString::fromLatin1(mode == QelTheme::Dark ? dark : light);
}

// The properties that keep a widget's own text colour for a later mode.
const char kRichTextProperty[] = "qelRichText";

// These words serve as the value of the application property, as the mark on widgets and inside
// the scoped selectors, and installedMode compares with "dark". They have to agree in all those
// places, or rules stop matching.
QString modeName(QelTheme::Mode mode)
{
    return mode == QelTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// Every rule of a mode's sheet, each selector narrowed to the widgets marked
// with that mode. The mark is one attribute on the selector's last part, so
// every rule gains the same weight and the rules keep their order of
// precedence among themselves.
QString scoped(const QString& sheet, const QString& mode)
{
    // For the dark mode this gives [qelMode="dark"], an attribute selector that matches a widget
    // whose property has that text.
    const QString mark = QStringLiteral("[%1=\"%2\"]").arg(QLatin1String(ModeRestyler::propertyName()), mode);
    QString out;
    // Splitting at the closing brace works because the rules hold no nested braces and no brace
    // inside a string. What follows the last rule is a line break without an opening brace, which
    // the check below drops.
    for (const QString& rule : sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        const int open = rule.indexOf(QLatin1Char('{'));
        if (open < 0)
            continue;
        QStringList selectors;
        // Only the text before the brace is split, so the commas in rgba(...) or in a font list
        // are untouched. A selector may not hold a comma of its own.
        for (QString selector : rule.left(open).split(QLatin1Char(','))) {
            selector = selector.trimmed();
            // The mark belongs to the last part of the selector, ahead of its first colon, because
            // a subcontrol or state has to follow the attribute. "QTabBar::tab:selected" becomes
            // QTabBar[qelMode="dark"]::tab:selected, and in "QWidget#EventsNav
            // QPushButton:checked" the mark lands right after QPushButton. Without a space the
            // search starts at 0; without a colon the mark goes to the end.
            const int space = selector.lastIndexOf(QLatin1Char(' '));
            const int colon = selector.indexOf(QLatin1Char(':'), space + 1);
            selector.insert(colon < 0 ? selector.size() : colon, mark);
            selectors << selector;
        }
        // The split removed the closing brace, so it is put back here.
        out += selectors.join(QStringLiteral(", ")) + QLatin1Char(' ') + rule.mid(open).trimmed() + QStringLiteral(" }\n");
    }
    return out;
}

// The mode of the installed sheet; false when none of ours is.
bool installedMode(QelTheme::Mode* mode)
{
    // Without an application object there is neither a sheet nor a property to read.
    if (!qApp)
        return false;
    const QString installed = qApp->styleSheet();
    const QString ours = QelTheme::applicationStyleSheet();
    // The sheet has to be exactly ours. If other code replaces or extends it, the mode counts as
    // unknown, groundBehind returns an invalid colour and texts keep the colours they were given.
    if (installed.size() != ours.size() || installed != ours)
        return false;
    // The sheet is the same text in both modes, so the property that apply sets is what tells them
    // apart.
    const QString name = qApp->property(ModeRestyler::propertyName()).toString();
    if (name.isEmpty())
        return false;
    *mode = name == QLatin1String("dark") ? QelTheme::Dark : QelTheme::Light;
    return true;
}

// Relative luminance as WCAG defines it: each sRGB channel, from 0 to 1, is made linear and then
// weighted. The weights add up to 1, so black gives 0 and white gives 1. Alpha is not taken into
// account.
double luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The order of the two colours does not matter, as the lighter one always goes on top. Equal
// colours give 1; black and white give 1.05 / 0.05 = 21, the largest value.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour given in a style sheet: "background: #222236;" and the like.
QColor sheetBackground(const QString& sheet)
{
    // The first background written in hex digits counts, whichever selector it stands under.
    // Gradients, rgba() values and colour names do not match, and the word boundary keeps the
    // first six digits of an eight-digit colour from being taken for a whole one.
    static const QRegularExpression re(QStringLiteral("background(?:-color)?\\s*:\\s*(#[0-9A-Fa-f]{3,6})\\b"));
    const QRegularExpressionMatch m = re.match(sheet);
    return m.hasMatch() ? QColor(m.captured(1)) : QColor();
}

// Every text colour of a sheet or of inline styles, made legible on the
// ground the sheet gives itself or, without one, on the ground behind the
// widget.
QString legibleColours(const QString& text, const QWidget* widget)
{
    // A background in the text itself wins over the widget's surroundings, since the text is drawn
    // on it.
    QColor ground = sheetBackground(text);
    if (!ground.isValid())
        ground = QelTheme::groundBehind(widget);
    QelTheme::Mode mode = QelTheme::Dark;
    // Unless our sheet is installed the text comes back as it was; apply runs the stored texts
    // through here again once the sheet is in place.
    if (!ground.isValid() || !installedMode(&mode))
        return text;
    // The character before "color" has to be a separator, a brace, a quote or white space, which
    // keeps "background-color" out, as a hyphen stands there. The quotes admit inline HTML styles.
    // The second group holds only the colour, so only that part is replaced.
    static const QRegularExpression colourRe(
        QStringLiteral("((?:^|[;\\s{'\"])color\\s*:\\s*)(#[0-9A-Fa-f]{3,6})\\b"));
    QString shown;
    int at = 0;
    for (auto it = colourRe.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QColor given(m.captured(2));
        const QColor legible = QelTheme::legibleOn(given, ground);
        // Copies what lies between the last colour and this one, then the colour. In
        // "color:#333;x" the colour starts at 6 and ends at 10, so "color:" is copied first and
        // ";x" follows after the loop. A colour that already reads keeps its spelling, which
        // leaves the text identical when nothing had to change.
        shown += text.mid(at, m.capturedStart(2) - at) + (legible == given ? m.captured(2) : legible.name());
        at = m.capturedEnd(2);
    }
    // Without a match, at is still 0 and this is the whole text.
    return shown + text.mid(at);
}

// Starts from the HTML stored by setRichText, not from the text on show, so shades do not build up
// over several mode changes and a colour that reads in the new mode returns to the page's
// original. Hidden labels are included, because ModeRestyler deals with styling and not with
// colours inside the text.
void refreshTextColours()
{
    for (QWidget* w : QApplication::allWidgets()) {
        const QVariant rich = w->property(kRichTextProperty);
        if (rich.isValid())
            if (auto* label = qobject_cast<QLabel*>(w))
                QelTheme::setRichText(label, rich.toString());
    }
}

} // namespace

// The first call installs everything. A later call for the other mode finds the shared sheet in
// place, so it changes the property and the palette and restyles what is shown, without the cost
// of a new sheet. The order of the steps matters: the mode property comes before the palette, the
// filters before the sheet, and the label texts last.
void QelTheme::apply(QApplication& app, Mode mode)
{
    // Each part is set only when it differs from what is installed: setting the
    // same style, palette, font or sheet again repolishes every widget of the
    // program for nothing (the settings page re-selects the stored mode while
    // the window is being built, and would pay that in full).
    const QString sheet = applicationStyleSheet();
    const QString installed = app.styleSheet();
    // Compares the whole text, so a sheet set by other code counts as foreign and is replaced
    // below.
    const bool ourSheet = installed == sheet;
    // Behind any style sheet the application style is a wrapper; our sheet
    // is only ever installed over Fusion, by this function.
    if (!ourSheet
        && (!installed.isEmpty()
            || QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0))
        QApplication::setStyle(QStringLiteral("Fusion"));

    // The mode first, so that whatever the palette change below restyles
    // already reads the new one.
    const QString name = modeName(mode);
    // Has to be read before the next line overwrites the property, or a change of mode would never
    // be noticed.
    const bool modeChanged = app.property(ModeRestyler::propertyName()).toString() != name;
    app.setProperty(ModeRestyler::propertyName(), name);

    const QPalette colours = palette(mode);
    if (QApplication::palette() != colours)
        QApplication::setPalette(colours);

    // The list is an order of preference: Qt takes the first family that the system has and falls
    // back to the generic one at the end.
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("Segoe UI"), QStringLiteral("Ubuntu"),
                      QStringLiteral("Cantarell"), QStringLiteral("Helvetica Neue"), QStringLiteral("sans-serif")});
    font.setPointSize(10);
    const QFont current = QApplication::font();
    if (current != font || current.families() != font.families())
        QApplication::setFont(font);

    // Both filters are in place before the sheet, so they see the polish and palette events it
    // causes. Qt calls the filter installed last first, so ModeRestyler marks a label with its
    // mode before LegibleTextFilter looks at its colour. Swapping these two lines would reverse
    // that.
    LegibleTextFilter::installOn(app);
    ModeRestyler::installOn(app);
    if (!ourSheet) {
        // Installing the sheet restyles every widget, in the mode each is marked with.
        ModeRestyler::markAll(name);
        // The marks have to be set by now, because the selectors are matched against them while
        // the sheet is being installed.
        app.setStyleSheet(sheet);
        // Comes after the sheet, since installedMode reports no mode until ours is installed and
        // the texts would be left as they are.
        refreshTextColours();
    } else if (modeChanged) {
        // The sheet holds both modes: what shows is restyled now, the rest
        // when it is next shown.
        ModeRestyler::restyleShown();
        refreshTextColours();
    }
}

// Built once from both modes and then kept, so each call returns the same text. installedMode and
// apply rely on this when they compare it with the installed sheet. The rules of the two modes do
// not compete, because a widget carries one mark at a time.
QString QelTheme::applicationStyleSheet()
{
    static const QString sheet = scoped(globalStyleSheet(Dark), modeName(Dark)) + scoped(globalStyleSheet(Light), modeName(Light));
    return sheet;
}

// Returns the rules without mode marks; applicationStyleSheet adds them. Of two rules with equal
// weight the later one wins, so the order of the parts matters. The dark card and the browse
// button go into both modes, and groundBehind counts on that for cards.
QString QelTheme::globalStyleSheet(Mode mode)
{
    if (mode == Dark)
        return QString::fromLatin1(kDarkGeneral) + QString::fromLatin1(kDarkInputs) + QString::fromLatin1(kCardDark)
               + QString::fromLatin1(kBrowseButton) + QString::fromLatin1(kDarkComponents);
    return QString::fromLatin1(kLightGeneral) + QString::fromLatin1(kLightInputs) + QString::fromLatin1(kCardDark)
           + QString::fromLatin1(kBrowseButton) + QString::fromLatin1(kLightComponents);
}

QPalette QelTheme::palette(Mode mode)
{
    // Every role of every colour group, so that Fusion draws whatever the
    // sheet does not reach (plain buttons and fields, scroll bars, message
    // boxes, the inside of scroll areas) in the same mode as the sheet.
    struct Entry
    {
        // One row per role; active also serves the inactive group.
        QPalette::ColorRole role;
        const char* active;
        const char* disabled;
    };
    // Several values repeat the dark sheet on purpose of a uniform look: Window is the main
    // window's background, Base the one of tables and lists, Highlight their selection. A change
    // in the sheet needs the same change here, or the parts drawn by Fusion stand out.
    static const Entry dark[] = {
        {QPalette::Window, "#1a1a2e", "#1a1a2e"},
        {QPalette::WindowText, "#e8e8f0", "#707088"},
        {QPalette::Base, "#1e1e32", "#1e1e30"},
        {QPalette::AlternateBase, "#252538", "#222234"},
        {QPalette::Text, "#e0e0f0", "#707088"},
        {QPalette::PlaceholderText, "#8a8aa4", "#5a5a70"},
        {QPalette::Button, "#2f2f48", "#26263a"},
        {QPalette::ButtonText, "#e8e8f0", "#707088"},
        {QPalette::BrightText, "#ffffff", "#9898b0"},
        {QPalette::Light, "#4a4a68", "#3a3a55"},
        {QPalette::Midlight, "#3a3a55", "#333348"},
        {QPalette::Mid, "#2a2a42", "#2a2a42"},
        {QPalette::Dark, "#141424", "#141424"},
        {QPalette::Shadow, "#0a0a12", "#0a0a12"},
        {QPalette::Highlight, "#4a6090", "#3a3a55"},
        {QPalette::HighlightedText, "#ffffff", "#9898b0"},
        {QPalette::Link, "#5b8def", "#707088"},
        {QPalette::LinkVisited, "#9b59b6", "#707088"},
        {QPalette::ToolTipBase, "#2a2a42", "#2a2a42"},
        {QPalette::ToolTipText, "#e8e8f0", "#707088"},
    };
    // Has to list as many rows as the dark table. The loop below chooses between the two arrays in
    // one expression, and that compiles only while both have the same type, length included.
    static const Entry light[] = {
        {QPalette::Window, "#F5F5F7", "#F5F5F7"},
        {QPalette::WindowText, "#1D1D1F", "#AEAEB2"},
        {QPalette::Base, "#FFFFFF", "#F2F2F7"},
        {QPalette::AlternateBase, "#F9F9FB", "#F2F2F7"},
        {QPalette::Text, "#1D1D1F", "#AEAEB2"},
        {QPalette::PlaceholderText, "#8E8E93", "#C7C7CC"},
        {QPalette::Button, "#FFFFFF", "#F2F2F7"},
        {QPalette::ButtonText, "#1D1D1F", "#AEAEB2"},
        {QPalette::BrightText, "#FFFFFF", "#FFFFFF"},
        {QPalette::Light, "#FFFFFF", "#FFFFFF"},
        {QPalette::Midlight, "#F2F2F7", "#F2F2F7"},
        {QPalette::Mid, "#D2D2D7", "#D2D2D7"},
        {QPalette::Dark, "#AEAEB2", "#C7C7CC"},
        {QPalette::Shadow, "#8E8E93", "#AEAEB2"},
        {QPalette::Highlight, "#007AFF", "#B0D4FF"},
        {QPalette::HighlightedText, "#FFFFFF", "#F5F5F7"},
        {QPalette::Link, "#007AFF", "#AEAEB2"},
        {QPalette::LinkVisited, "#5856D6", "#AEAEB2"},
        {QPalette::ToolTipBase, "#FFFFFF", "#FFFFFF"},
        {QPalette::ToolTipText, "#1D1D1F", "#AEAEB2"},
    };

    QPalette out;
    for (const Entry& e : mode == Dark ? dark : light) {
        const QColor active(QLatin1String(e.active));
        out.setColor(QPalette::Active, e.role, active);
        // Inactive windows get the active colours, so a window does not change its look when it
        // loses the focus.
        out.setColor(QPalette::Inactive, e.role, active);
        out.setColor(QPalette::Disabled, e.role, QColor(QLatin1String(e.disabled)));
    }
    return out;
}

// Only the exact text "light" gives the light mode. A missing entry falls back to "dark" through
// the default, and an unknown value ends up dark as well.
QelTheme::Mode QelTheme::loadPreferredMode()
{
    const QSettings store(storeOrganisation(), storeApplication());
    const QString value = store.value(themeKey(), QStringLiteral("dark")).toString();
    return value == QLatin1String("light") ? Light : Dark;
}

// Stores the words that loadPreferredMode reads back under the same organisation, application and
// key. It does not change the running program; that takes a call of apply.
void QelTheme::savePreferredMode(Mode mode)
{
    QSettings store(storeOrganisation(), storeApplication());
    store.setValue(themeKey(), mode == Light ? QStringLiteral("light") : QStringLiteral("dark"));
    // Writes the change out now instead of leaving it to a later moment.
    store.sync();
}

// The object name is what connects a field with its rules in the sheet, so this replaces a name
// the page may have given, and a search by the old name no longer finds the field. The rules are
// chosen when the widget is polished, so call this before it is first shown. A null pointer is
// ignored, here and in the style functions below.
void QelTheme::styleLineEdit(QLineEdit* edit, InputStyle style)
{
    if (!edit)
        return;
    if (style == Search) {
        edit->setObjectName(QStringLiteral("QelInputSearch"));
    } else if (style == Path) {
        edit->setObjectName(QStringLiteral("QelInputPath"));
        edit->setClearButtonEnabled(true);
    } else if (style == Header) {
        edit->setObjectName(QStringLiteral("QelInputHeader"));
    } else {
        // The remaining style shares its name with spin boxes and combo boxes; the class in front
        // of the name keeps their rules apart.
        edit->setObjectName(QStringLiteral("QelInput"));
    }
    edit->setMinimumHeight(kInputMinimumHeight);
    // The border comes from the sheet, so the field's own frame is turned off.
    edit->setFrame(false);
}

// The sheet's selectors name QSpinBox, and the up and down buttons and arrows have rules of their
// own under this object name. Renaming it would lose those along with the field's colours.
void QelTheme::styleSpinBox(QSpinBox* spin)
{
    if (!spin)
        return;
    spin->setObjectName(QStringLiteral("QelInput"));
    spin->setMinimumHeight(kInputMinimumHeight);
    spin->setFrame(false);
}

// In the dark mode the name also reaches the popup list, through the rule for a QAbstractItemView
// inside the combo box.
void QelTheme::styleComboBox(QComboBox* combo)
{
    if (!combo)
        return;
    combo->setObjectName(QStringLiteral("QelInput"));
    combo->setMinimumHeight(kInputMinimumHeight);
}

// Sets no minimum height, unlike the single-line inputs, so the size of the area is left to the
// page.
void QelTheme::styleTextArea(QTextEdit* text)
{
    if (!text)
        return;
    text->setObjectName(QStringLiteral("QelTextArea"));
    text->setFrameShape(QFrame::NoFrame);
}

// The fixed width fits the narrow padding in kBrowseButton. A longer text than "…" has little
// room, as 26 px remain for it.
void QelTheme::styleBrowseButton(QPushButton* button)
{
    if (!button)
        return;
    button->setObjectName(QStringLiteral("QelBrowseButton"));
    button->setFixedWidth(kBrowseButtonWidth);
    button->setCursor(Qt::PointingHandCursor);
}

// Returns a complete sheet for one state and one mode. The caller has to set it again on both
// buttons concerned when the selection moves, and on all of them when the mode changes.
QString QelTheme::sidebarButtonStyle(bool selected, Mode mode)
{
    if (selected)
        return pick(mode, kSidebarSelectedDark, kSidebarSelectedLight);
    return pick(mode, kSidebarIdleDark, kSidebarIdleLight);
}

// The result belongs to the mode passed in. A page that sets it on a button has to ask again after
// a change of mode, because the mark that ModeRestyler renews has no effect on these unmarked
// rules.
QString QelTheme::primaryButtonStyle(Mode mode)
{
    return pick(mode, kPrimaryDark, kPrimaryLight);
}

QString QelTheme::secondaryButtonStyle(Mode mode)
{
    return pick(mode, kSecondaryDark, kSecondaryLight);
}

QString QelTheme::dangerButtonStyle(Mode mode)
{
    return pick(mode, kDangerDark, kDangerLight);
}

// Applies to a widget named Card. When the light version is a widget's own sheet, groundBehind
// finds its #FFFFFF there first and does not reach the check by name, which would answer with the
// dark card.
QString QelTheme::cardStyle(Mode mode)
{
    return pick(mode, kCardDark, kCardLight);
}

// The same declarations are written out under two selectors, one for each class a log view may
// have. They take no mode, so logs stay dark in both.
QString QelTheme::logViewStyle()
{
    const QString declarations = QString::fromLatin1(kLogView);
    return QStringLiteral("QTextEdit ") + declarations + QStringLiteral("QPlainTextEdit ") + declarations;
}

// The comparison is exact and minds upper and lower case: "GS" gives #50b86c, while "gs", an empty
// text or an unknown kind gets the blue at the end.
QString QelTheme::accentForType(const QString& kind)
{
    if (kind == QLatin1String("DB"))
        return QStringLiteral("#4a90d9");
    if (kind == QLatin1String("GS"))
        return QStringLiteral("#50b86c");
    if (kind == QLatin1String("API"))
        return QStringLiteral("#e67e22");
    if (kind == QLatin1String("CLIENT"))
        return QStringLiteral("#e74c3c");
    if (kind == QLatin1String("TOOL"))
        return QStringLiteral("#9b59b6");
    return QStringLiteral("#5b8def");
}

// The colour goes into the sheet as text and is not checked, so it has to be something a style
// sheet accepts, such as the values of accentForType.
QString QelTheme::accentButtonStyle(const QString& color)
{
    return QString::fromLatin1(kAccentButton).arg(color);
}

// For "DB" the result is QLabel#TypeBadge { background: #4a90d9; color: white; }.
QString QelTheme::typeBadgeStyle(const QString& kind)
{
    return QString::fromLatin1(kTypeBadge).arg(accentForType(kind));
}

QString QelTheme::headerBarStyle(const QString& startColor, const QString& endColor)
{
    // One pass: a colour text that itself holds "%2" is not substituted again.
    return QString::fromLatin1(kHeaderBar).arg(startColor, endColor);
}

// Returns the colour itself when it already has a contrast of 4.5 or when either colour is
// invalid. A colour that does not read is moved on to 4.8, so a second call with the result finds
// it above 4.5 and leaves it alone. LegibleTextFilter depends on this, as the palette it sets is
// looked at again.
QColor QelTheme::legibleOn(const QColor& colour, const QColor& ground)
{
    if (!colour.isValid() || !ground.isValid() || contrast(colour, ground) >= 4.5)
        return colour;
    // The same hue and saturation, lighter on a dark ground and darker on a
    // light one, until it reads.
    const bool darkGround = luminance(ground) < 0.18;
    // For greys getHslF gives a hue of -1, which fromHslF does not accept; the loop passes 0
    // instead, and with no saturation the hue makes no difference.
    float h = 0, sat = 0, l = 0, a = 0;
    colour.getHslF(&h, &sat, &l, &a);
    QColor shade = colour;
    // A hundred steps of 0.01 span the whole range of lightness, so the loop ends even where 4.8
    // is out of reach. At the dividing luminance of 0.18 white still gives 1.05 / 0.23, about
    // 4.57, and black 0.23 / 0.05 = 4.6, so both ends stay above 4.5. White on white starts at a
    // contrast of 1 and darkens to a lightness of about 0.44.
    for (int step = 0; step < 100 && contrast(shade, ground) < kLegible; ++step) {
        l = darkGround ? std::min(1.0f, l + 0.01f) : std::max(0.0f, l - 0.01f);
        shade = QColor::fromHslF(h < 0 ? 0 : h, sat, l, a);
    }
    return shade;
}

// Works out the colour from sheets, classes and object names; it reads no pixels. The nearest
// answer wins, beginning with the widget's own sheet and going up through its parents. The fixed
// colours repeat the sheets above and have to change with them. An invalid colour means that there
// is no widget or that our sheet is not installed, and callers then keep the colour they were
// given.
QColor QelTheme::groundBehind(const QWidget* widget)
{
    Mode mode = Dark;
    if (!widget || !installedMode(&mode))
        return QColor();
    const bool dark = mode == Dark;
    const QColor own = sheetBackground(widget->styleSheet());
    if (own.isValid())
        return own;
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        // A parent's own sheet goes before its class or name, because it overrides what the
        // application sheet says.
        const QColor given = sheetBackground(p->styleSheet());
        if (given.isValid())
            return given;
        // The background of the QGroupBox rule in the mode's general sheet.
        if (qobject_cast<const QGroupBox*>(p))
            return QColor(QLatin1String(dark ? "#222236" : "#FFFFFF"));
        if (p->objectName() == QLatin1String("Card"))
            return QColor(QStringLiteral("#222236")); // dark in both modes
        // The pane colour of the tab widget, which differs from the window in both modes.
        if (qobject_cast<const QTabWidget*>(p))
            return QColor(QLatin1String(dark ? "#1e1e32" : "#FFFFFF"));
        // Blended by hand: in the light mode black at 3 % over #F5F5F7 turns 245 into about 238,
        // which is EE.
        if (p->objectName() == QLatin1String("EventsNav")) // a tint over the window
            return QColor(QLatin1String(dark ? "#202034" : "#EEEEF0"));
        if (p->objectName() == QLatin1String("Sidebar"))
            return QColor(QLatin1String(dark ? "#14142a" : "#E8E8ED"));
        // A dialog may have a parent widget, but it does not lie on that parent's ground, so the
        // walk ends at the window. This comes last in the loop so that the window's own sheet is
        // still considered.
        if (p->isWindow())
            break;
    }
    return QColor(QLatin1String(dark ? "#1a1a2e" : "#F5F5F7"));
}

// For a single colour that a page writes into a sheet or a text. A colour that needs no change
// comes back in its original spelling, a name such as "white" included, and so does a text that is
// no colour. The result fits the mode and the parents the widget has at the moment of the call.
QString QelTheme::legibleTextColour(const QString& colour, const QWidget* widget)
{
    const QColor ground = groundBehind(widget);
    if (!ground.isValid())
        return colour;
    const QColor given(colour);
    const QColor shown = legibleOn(given, ground);
    return shown == given ? colour : shown.name();
}

// Keeps the page's HTML in a property and shows a copy with legible colours. Call it again for new
// content: a plain setText leaves the stored HTML in place, and the next refreshTextColours would
// bring that back. The label should already sit in its parent, since the ground is looked up
// through the parents.
void QelTheme::setRichText(QLabel* label, const QString& html)
{
    if (!label)
        return;
    // The original is stored, not the adjusted copy, so the next mode starts from the colours the
    // page chose.
    label->setProperty(kRichTextProperty, html);
    const QString shown = legibleColours(html, label);
    // Setting the same text again would cost a new layout for nothing when a refresh changes no
    // colour.
    if (label->text() != shown)
        label->setText(shown);
}
