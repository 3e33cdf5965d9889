/*
 * Shows the question that start-up asks when the image folder is missing, with the proposed path
 * in an edit field that the user may type into or fill from a folder browser. The path travels as
 * 8-bit text in m_path. It is copied into the edit field when the dialog is shown, and copied back
 * from the field before browsing and before creating. "&Create" first checks whether the chosen
 * folder already holds pictures and asks the user if it does. It accepts the dialog only when that
 * check passes.
 */
#include "config/CFolderDlg.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "app/AppContext.h"
#include "app/CTranslator.h"
#include "app/TextTables.h"
#include "widgets/DialogUnits.h"
#include "database/CImageFolder.h"
#include "platform/CFolderBrowser.h"
#include "platform/MessageBox.h"
#include "platform/TranslateWindow.h"

namespace config {

namespace {

// The saver never deletes pictures it did not store, and in such a folder it also
// leaves its own leftovers alone: the user chooses knowingly.
constexpr const char* kFolderHoldsPictures =
    "The folder \"%s\" already holds pictures.\n\nThe screensaver stores its images beside them and never deletes "
    "an image it did not store itself. Do you want to use this folder?";

// Decodes the 8-bit path with Qt's local file-name encoding, so it round-trips with ToPath.
QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToPath(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

}

CFolderDlg::CFolderDlg(QWidget* owner) : QDialog(owner), m_edit(new QLineEdit(this))
{
    app::RegisterDialogTexts(app::CTranslator::Global());
    setWindowTitle(QStringLiteral("Search folder..."));

    // The layout of dialog 318, 297 x 98 dialog units.
    auto rect = [this](int x, int y, int w, int h) { return widgets::DialogRect(this, x, y, w, h); };
    setFixedSize(rect(0, 0, 297, 98).size());
    widgets::GroupFrame(this, rect(2, 2, 292, 70));
    widgets::GroupFrame(this, rect(2, 70, 292, 26));

    auto* text = new QLabel(QStringLiteral("This Screensaver needs a folder where it can store images.\nThis folder "
                                           "does currently not exist. Do you want to create it automatic?"),
                            this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(rect(16, 14, 231, 31));

    auto* icon = new QLabel(this);
    icon->setObjectName(QString::number(kQuestionIcon));
    icon->setGeometry(rect(258, 16, 20, 20));

    m_edit->setObjectName(QString::number(kPathEdit));
    m_edit->setGeometry(rect(15, 48, 211, 14));

    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QString::number(kBrowseButton));
    browse->setGeometry(rect(231, 48, 58, 14));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CFolderDlg::OnBrowse);

    auto* create = new QPushButton(QStringLiteral("&Create"), this);
    create->setObjectName(QString::number(IDOK));
    create->setGeometry(rect(95, 79, 50, 14));
    create->setDefault(true);
    connect(create, &QPushButton::clicked, this, &CFolderDlg::OnCreate);

    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QString::number(IDCANCEL));
    cancel->setGeometry(rect(151, 79, 50, 14));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CFolderDlg::~CFolderDlg() = default;

int CFolderDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Runs on every show, so the edit field is refilled from m_path and the texts are translated again
// each time the dialog appears.
void CFolderDlg::showEvent(QShowEvent* event)
{
    // Initialisation: the question icon, the path, the texts in the user's language.
    if (auto* icon = findChild<QLabel*>(QString::number(kQuestionIcon))) {
        // Takes the smaller side so the icon stays square when the 20 x 20 unit box maps to
        // unequal pixel sizes.
        const int size = icon->width() < icon->height() ? icon->width() : icon->height();
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(size, size));
    }
    m_edit->setText(FromPath(m_path));
    platform::TranslateWindow(this, app::CTranslator::GetTextLanguage());
    QDialog::showEvent(event);
}

void CFolderDlg::OnBrowse()
{
    // The typed path is stored before browsing, so it stays in m_path even when the browser is
    // cancelled.
    m_path = ToPath(m_edit->text());
    platform::CFolderBrowser browser(m_path, 0, this);
    // Any result but 1 leaves the edit field as it was.
    if (browser.DoModal() != 1)
        return;
    std::string chosen = browser.GetPath();
    // The root folder already ends in a slash.
    if (chosen.empty() || chosen.back() != '/')
        chosen += '/';
    // Example: a chosen "/home/u" becomes "/home/u/" followed by the default folder name; a chosen
    // "/" gets no second slash.
    m_path = chosen + app::AppContext::kDefaultFolderName;
    m_edit->setText(FromPath(m_path));
}

void CFolderDlg::OnCreate()
{
    // m_path takes the edit text before the check, so after "No" it already holds the new text
    // while the dialog stays open.
    m_path = ToPath(m_edit->text());
    if (!ConfirmFolderWithPictures())
        return;
    accept();
}

bool CFolderDlg::ConfirmFolderWithPictures()
{
    const database::CImageFolder folder(app::AppContext::ChosenFolderPath(m_path));
    // A folder that is the program's own, or that holds no picture, passes without a question.
    if (folder.IsOwnFolder() || !folder.HoldsAnyPicture())
        return true;
    std::string text = app::CTranslator::Global().Translate(kFolderHoldsPictures);
    const std::string::size_type slot = text.find("%s");
    // Only the first "%s" is filled in; a translation without one is shown unchanged.
    if (slot != std::string::npos)
        text.replace(slot, 2, folder.GetPath());
    return platform::ShowMessageBox(this, text, "", app::MessageIcon::Question, platform::MessageButtons::YesNo) ==
           platform::MessageResult::Yes;
}

}
