/*
 * Tests platform::TranslateWindow and TranslateMenu against the dialog texts registered in a
 * CTranslator. Language 1 turns window titles, labels, buttons, check and radio boxes, group box
 * titles, and menu titles and actions into German, while other language numbers change nothing. A
 * text stays unchanged if it matches no key, is data (line edits, list items), is longer than 254
 * characters or has a character outside Latin-1. Widgets under an embedded child widget are not
 * reached. Menus are walked into their submenus: separators stay, a menu that contains itself does
 * not loop, and null pointers are accepted.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "app/CTranslator.h"
#include "app/TextTables.h"
#include "platform/TranslateWindow.h"
#include "support/TestApplication.h"

namespace {

// Language numbers passed to TranslateWindow; both 2 and 3 leave the texts as they are.
constexpr int kGerman = 1;
constexpr int kEnglish = 2;

QString Latin1(const char* text)
{
    // Expected German texts are written as Latin-1 bytes, so they are built with fromLatin1 rather
    // than as UTF-8.
    return QString::fromLatin1(text);
}

class TranslateWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::Application();
        // Each test gets a fresh translator, so the key added in TextsThatMatchNoKeyStayWhole does
        // not reach the other tests.
        app::RegisterDialogTexts(m_translator);
    }

    app::CTranslator m_translator;
};

// A dialog laid out as the settings pages are: labels, buttons, a group box that
// frames some of them, and controls whose text is data, not a label.
struct SettingsPage {
    // Each widget has the dialog, the group or child as its parent and is deleted with the dialog;
    // the raw pointers stay valid while the page lives.
    SettingsPage()
    {
        dialog.setWindowTitle("Settings...");
        close = new QPushButton("&Close", &dialog);
        seconds = new QLabel("Seconds", &dialog);
        random = new QCheckBox("Show images in random order", &dialog);
        unknown = new QLabel("No such key", &dialog);
        edit = new QLineEdit("Days", &dialog);
        list = new QListWidget(&dialog);
        list->addItem("Days");
        group = new QGroupBox("Options for Wallpapers: ", &dialog);
        tile = new QRadioButton("Tile", group);
        // A plain widget inside the dialog; the button under it is expected to keep its English
        // text.
        child = new QWidget(&dialog);
        grandchild = new QPushButton("&Cancel", child);
    }

    QDialog dialog;
    QPushButton* close;
    QLabel* seconds;
    QCheckBox* random;
    QLabel* unknown;
    QLineEdit* edit;
    QListWidget* list;
    QGroupBox* group;
    QRadioButton* tile;
    QWidget* child;
    QPushButton* grandchild;
};

}

TEST_F(TranslateWindowTest, TitleLabelsAndButtonsBecomeGerman)
{
    SettingsPage page;
    platform::TranslateWindow(&page.dialog, kGerman, m_translator);
    EXPECT_EQ(page.dialog.windowTitle(), "Einstellungen...");
    EXPECT_EQ(page.close->text(), Latin1("&Schlie\xDF" "en"));
    EXPECT_EQ(page.seconds->text(), "Sekunden");
    EXPECT_EQ(page.random->text(), "Zeige Bilder in Zufallsreihenfolge");
    EXPECT_EQ(page.group->title(), Latin1("Anzeigeoptionen f\xFCr Hintergrundbilder: "));
    // The radio button's parent is the group box, yet it is still translated.
    EXPECT_EQ(page.tile->text(), "Nebeneinander") << "a group box frames controls of its window";
    EXPECT_EQ(page.unknown->text(), "No such key");
    // A line edit's text and a list item are data, so they keep "Days" even though it has a
    // translation.
    EXPECT_EQ(page.edit->text(), "Days");
    EXPECT_EQ(page.list->item(0)->text(), "Days");
    EXPECT_EQ(page.grandchild->text(), "&Cancel") << "children of an embedded window are its own";
}

TEST_F(TranslateWindowTest, EnglishChangesNothing)
{
    SettingsPage page;
    platform::TranslateWindow(&page.dialog, kEnglish, m_translator);
    platform::TranslateWindow(&page.dialog, 3, m_translator);
    EXPECT_EQ(page.dialog.windowTitle(), "Settings...");
    EXPECT_EQ(page.close->text(), "&Close");
    EXPECT_EQ(page.tile->text(), "Tile");
}

TEST_F(TranslateWindowTest, TextsThatMatchNoKeyStayWhole)
{
    // The key has 254 characters, the longest that is looked up. The label at 875 shows "kurz", so
    // a trailing @ is dropped from the translation.
    m_translator.RegisterText(std::string(254, 'k'), "kurz@");
    QDialog dialog;
    const QString longTitle(300, u'x');
    dialog.setWindowTitle(longTitle);
    auto* atLimit = new QLabel(QString(254, u'k'), &dialog);
    // One character over the limit, so no lookup is made.
    auto* overLimit = new QLabel(QString(255, u'k'), &dialog);
    // The euro sign is outside Latin-1, so the text is not looked up and stays.
    auto* beyondLatin1 = new QLabel(QStringLiteral("Days \u20AC"), &dialog);
    platform::TranslateWindow(&dialog, kGerman, m_translator);
    // A 300-character title is left whole rather than cut to the limit.
    EXPECT_EQ(dialog.windowTitle(), longTitle);
    EXPECT_EQ(atLimit->text(), "kurz");
    EXPECT_EQ(overLimit->text(), QString(255, u'k'));
    EXPECT_EQ(beyondLatin1->text(), QStringLiteral("Days \u20AC"));
}

TEST_F(TranslateWindowTest, MenusAndSubmenusKeepSeparators)
{
    QMainWindow window;
    window.setWindowTitle("Wallpaper");
    QMenu* menu = window.menuBar()->addMenu("&Settings...");
    QAction* preview = menu->addAction("&Preview");
    QAction* separator = menu->addSeparator();
    QMenu* submenu = menu->addMenu("Images");
    QAction* tile = submenu->addAction("Tile");
    QAction* unknown = submenu->addAction("Not a key");
    // A menu that lists itself again must not loop.
    submenu->addMenu(menu);

    platform::TranslateWindow(&window, kGerman, m_translator);
    EXPECT_EQ(window.windowTitle(), "Desktopmotiv");
    EXPECT_EQ(menu->title(), "&Einstellungen...");
    EXPECT_EQ(preview->text(), "&Vorschau");
    EXPECT_TRUE(separator->isSeparator());
    // Still three entries, Preview, the separator and the submenu, so translating neither added
    // nor removed actions.
    EXPECT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(submenu->title(), "Bilder");
    EXPECT_EQ(tile->text(), "Nebeneinander");
    EXPECT_EQ(unknown->text(), "Not a key");
}

TEST_F(TranslateWindowTest, DialogMenuBarIsTranslated)
{
    QDialog dialog;
    auto* bar = new QMenuBar(&dialog);
    QMenu* menu = bar->addMenu("&About...");
    // An action text well over the limit stays as it was.
    QAction* item = menu->addAction(QString(600, u'a'));
    platform::TranslateWindow(&dialog, kGerman, m_translator);
    EXPECT_EQ(menu->title(), Latin1("&Info \xFC" "ber..."));
    EXPECT_EQ(item->text(), QString(600, u'a'));
    // A null window or menu returns without doing anything.
    platform::TranslateWindow(nullptr, kGerman, m_translator);
    platform::TranslateMenu(nullptr, kGerman, m_translator);
}
