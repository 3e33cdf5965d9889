#include "config/CAboutDlg.h"

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/CSettingsStore.h"
#include "app/CTranslator.h"
#include "app/SettingsTable.h"
#include "app/TextTables.h"
#include "config/CHyperLink.h"
#include "config/DialogTexts.h"
#include "widgets/DialogUnits.h"
#include "platform/ResourcePicture.h"
#include "platform/TranslateWindow.h"
#include "widgets/CWndSpecialFX.h"
#include "util/CFileVersionInfo.h"
#include "util/Folders.h"

namespace config {

namespace {

constexpr int kEffectMs = 200;

QLabel* Label(QWidget* dialog, const char* text, QRect rect, Qt::Alignment align)
{
    auto* label = new QLabel(QString::fromLatin1(text), dialog);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align | Qt::AlignTop);
    label->setGeometry(rect);
    return label;
}

// The news site's address as a person reads it: no scheme, no closing slash.
QString ReadableAddress(QString address)
{
    for (const char* scheme : {"https://", "http://"}) {
        if (address.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) {
            address.remove(0, static_cast<qsizetype>(std::char_traits<char>::length(scheme)));
            break;
        }
    }
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

}

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner)
{
    app::RegisterDialogTexts(app::CTranslator::Global());
    setWindowTitle(QStringLiteral("About %s..."));

    // The layout of dialog 100, 252 x 228 dialog units.
    auto rect = [this](int x, int y, int w, int h) { return widgets::DialogRect(this, x, y, w, h); };
    setFixedSize(rect(0, 0, 252, 228).size());
    widgets::GroupFrame(this, rect(3, 0, 246, 193));
    widgets::GroupFrame(this, rect(3, 192, 246, 34));

    QLabel* version = Label(this, "", rect(11, 8, 155, 8), Qt::AlignLeft);
    version->setObjectName(QString::number(kVersionLine));
    Label(this, "\xA9 Velmora Ltd.", rect(11, 18, 77, 8), Qt::AlignLeft);
    Label(this, "Concept, Programming && Artwork:", rect(8, 37, 119, 8), Qt::AlignRight)
        ->setObjectName(QString::number(kCreditsLabel));
    Link(kMakerLink, QStringLiteral("Velmora Ltd."), rect(129, 37, 92, 8));
    Label(this, "Editorial office:", rect(8, 50, 119, 8), Qt::AlignRight)
        ->setObjectName(QString::number(kOfficeLabel));
    Link(kNewsSiteLink, QStringLiteral("Zandoro"), rect(129, 50, 47, 8));

    auto* picture = new CHyperLink(QString(), this);
    picture->setObjectName(QString::number(kPictureLink));
    // 235 units wide from x 25 would pass the frame's right edge: the picture keeps
    // its height and is centred in the frame instead.
    picture->setGeometry(rect(8, 66, 236, 102));
    picture->setAlignment(Qt::AlignCenter);
    const QImage image = platform::LoadResourcePicture(kPicture);
    if (!image.isNull())
        picture->setPixmap(QPixmap::fromImage(
            image.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));

    Label(this, "Formula 1 info on the net:", rect(19, 178, 102, 8), Qt::AlignRight)
        ->setObjectName(QString::number(kNetLabel));
    Link(kAddressLink, QString(), rect(124, 178, 85, 8));

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QString::number(IDOK));
    close->setGeometry(rect(105, 204, 41, 14));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

CAboutDlg::~CAboutDlg() = default;

CHyperLink* CAboutDlg::Link(int id, const QString& text, QRect rect)
{
    auto* link = new CHyperLink(text, this);
    link->setObjectName(QString::number(id));
    link->setGeometry(rect);
    return link;
}

std::string CAboutDlg::VersionLine(const std::string& productName, const std::string& productVersion)
{
    std::string version = productVersion;
    std::replace(version.begin(), version.end(), ',', '.');
    return productName + " " + version;
}

int CAboutDlg::DoModal()
{
    OnInitDialog();
    setModal(true);
    widgets::CWndSpecialFX effects;
    effects.OpenWindow(this, widgets::CWndSpecialFX::OW_CENTER, 0, true, false, false, kEffectMs, 0, 0);
    // Closed while it was still opening: there is no run left to wait for.
    if (!m_finished)
        exec();
    return IDOK;
}

void CAboutDlg::OnInitDialog()
{
    util::CFileVersionInfo info;
    info.Load(util::GetModuleFilePath());
    m_productName = info.GetValue("ProductName");

    // The links' addresses; the address link opens its own text.
    const QString homePage = Latin1(app::CSettingsStore::ReadString(app::Settings::strHomePage));
    const QString makerPage = Latin1(app::CSettingsStore::ReadString(app::Settings::strMakerHomePage));
    auto link = [this](int id) { return findChild<CHyperLink*>(QString::number(id)); };
    link(kPictureLink)->SetURL(homePage);
    link(kNewsSiteLink)->SetURL(homePage);
    link(kMakerLink)->SetURL(makerPage);
    link(kAddressLink)->setText(ReadableAddress(homePage));
    for (int id : {kMakerLink, kNewsSiteLink, kPictureLink, kAddressLink})
        link(id)->Attach();

    // The version line: bold, window text on button face, in the interface font.
    auto* version = findChild<QLabel*>(QString::number(kVersionLine));
    version->setText(Latin1(VersionLine(m_productName, info.GetValue("ProductVersion"))));
    QFont bold = QApplication::font();
    bold.setWeight(QFont::Bold);
    version->setFont(bold);
    QPalette colours = version->palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    version->setPalette(colours);
    version->setAutoFillBackground(true);

    // The keyboard starts on "&Close", as on a dialog whose labels take no focus.
    findChild<QPushButton*>(QString::number(IDOK))->setFocus();

    const int language = app::CTranslator::GetTextLanguage();
    platform::TranslateWindow(this, language);
    // A static control shows "&&" as one ampersand; a plain label shows what it holds.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text().contains(QLatin1String("&&")))
            label->setText(label->text().replace(QLatin1String("&&"), QLatin1String("&")));
    }
    FitLabelsBesideLinks({{kCreditsLabel, kMakerLink}, {kOfficeLabel, kNewsSiteLink}});
    FitLabelsBesideLinks({{kNetLabel, kAddressLink}});
    const std::string caption = app::CTranslator::Global().Translate("About %s...", language);
    setWindowTitle(Latin1(caption).replace(QLatin1String("%s"), Latin1(m_productName)));

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// A right-aligned label whose text is wider than its box in this font (German in
// a wide font) grows to the right, and the links of its column move along, as long
// as the links stay inside the frame.
void CAboutDlg::FitLabelsBesideLinks(std::initializer_list<std::pair<int, int>> rows)
{
    const int frameRight = widgets::DialogRect(this, 3, 0, 246, 193).right() - 2;
    int overflow = 0;
    int room = frameRight;
    for (const auto& [labelId, linkId] : rows) {
        const auto* label = findChild<QLabel*>(QString::number(labelId));
        const auto* link = findChild<CHyperLink*>(QString::number(linkId));
        overflow = std::max(overflow, label->fontMetrics().horizontalAdvance(label->text()) - label->width());
        room = std::min(room, frameRight - link->geometry().right());
    }
    const int shift = std::clamp(overflow, 0, std::max(room, 0));
    if (shift == 0)
        return;
    for (const auto& [labelId, linkId] : rows) {
        auto* label = findChild<QLabel*>(QString::number(labelId));
        auto* link = findChild<CHyperLink*>(QString::number(linkId));
        label->resize(label->width() + shift, label->height());
        link->move(link->x() + shift, link->y());
    }
}

void CAboutDlg::done(int result)
{
    if (!m_closing && isVisible()) {
        m_closing = true;
        widgets::CWndSpecialFX effects;
        effects.CloseWindow(this, widgets::CWndSpecialFX::CW_BLEND, 0, false, false, kEffectMs, 0, 0);
        m_closing = false;
    }
    m_finished = true;
    QDialog::done(result);
}

}
