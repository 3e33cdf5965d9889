/*
 * A modal folder picker: a QFileSystemModel limited to folders and drives feeds a tree with only
 * its name column, and a label shows the shortened path of the current selection. The tree's
 * current-index changes drive OnSelectionChanged, which keeps m_path and the label in step, while
 * the model's background loading and DoModal both queue KeepSelectionInView so the selection stays
 * expanded and centred. DoModal writes the chosen path to m_path only when the dialog is accepted
 * with a folder that has a file system path.
 */
#include "platform/CFolderBrowser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "util/Conversions.h"

namespace platform {

namespace {

// Shows the status line's flag the way callers of the original browser add it.
constexpr unsigned kStatusTextFlag = 0x0004;

// Decodes 8-bit path bytes with Qt's file-name encoding; ToPath below reverses it after converting
// to native separators.
QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToPath(const QString& path)
{
    return QFile::encodeName(QDir::toNativeSeparators(path)).toStdString();
}

// The path itself when it exists as a folder, else its nearest existing parent.
QString ExistingFolder(QString path)
{
    // Walks up one level at a time: "/home/u/missing/sub" tries "/home/u/missing", then "/home/u",
    // and returns the first that is a folder.
    while (!path.isEmpty()) {
        const QFileInfo info(path);
        if (info.isDir())
            return info.absoluteFilePath();
        const QString parent = info.dir().path();
        // Stops at the root, whose parent is itself, and at a relative name such as "missing",
        // whose parent is "."; both fall back to the home folder.
        if (parent == path || parent == QStringLiteral("."))
            break;
        path = parent;
    }
    return QDir::homePath();
}

}

CFolderBrowser::CFolderBrowser(const std::string& initialPath, unsigned flags, QWidget* owner)
    : QDialog(owner),
      m_path(initialPath),
      m_flags(flags | kStatusTextFlag),
      m_model(new QFileSystemModel(this)),
      m_tree(new QTreeView(this)),
      m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Browse for Folder"));
    auto* title = new QLabel(QStringLiteral("Current selection"), this);
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setTextFormat(Qt::PlainText);
    m_tree->setObjectName(QStringLiteral("folderTree"));

    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    // Column 0 is the name; hiding the others leaves a plain folder tree.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_status);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
    resize(380, 420);

    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { OnSelectionChanged(); });
    // The model reads folders in the background: keep the selection in view as
    // the levels above it arrive.
    connect(m_model, &QFileSystemModel::directoryLoaded, this,
            [this] { QTimer::singleShot(0, this, [this] { KeepSelectionInView(); }); });
    // Once initialised: the initial path selected, its shortened form shown.
    const QModelIndex start = m_model->index(ExistingFolder(FromPath(initialPath)));
    if (start.isValid()) {
        m_tree->setCurrentIndex(start);
        m_tree->scrollTo(start);
    }
    // Setting the current index above already fired OnSelectionChanged, which stored the existing
    // folder's path; this puts back the caller's path, so GetPath() returns it unchanged until the
    // user picks something.
    m_path = initialPath;
    ShowStatus();
}

CFolderBrowser::~CFolderBrowser() = default;

int CFolderBrowser::DoModal()
{
    // Queued, so it runs once exec() has started the event loop and the dialog is showing.
    QTimer::singleShot(0, this, [this] { KeepSelectionInView(); });
    if (exec() != QDialog::Accepted)
        return 2;
    // Only a folder with a file system path counts as a choice.
    const QModelIndex current = m_tree->currentIndex();
    // A cancelled dialog or an empty selection both leave m_path as it was and return 2.
    if (!current.isValid() || m_model->filePath(current).isEmpty())
        return 2;
    m_path = ToPath(m_model->filePath(current));
    return 1;
}

void CFolderBrowser::Select(const std::string& path)
{
    // A path the model does not know gives an invalid index and leaves the selection as it is;
    // otherwise currentChanged runs OnSelectionChanged as a click would.
    const QModelIndex index = m_model->index(FromPath(path));
    if (index.isValid())
        m_tree->setCurrentIndex(index);
}

void CFolderBrowser::KeepSelectionInView()
{
    const QModelIndex current = m_tree->currentIndex();
    // Expands every ancestor so the current row is visible, then centres it.
    for (QModelIndex parent = current.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    m_tree->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

void CFolderBrowser::OnSelectionChanged()
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return;
    // Each change of selection replaces m_path, so GetPath() follows the tree even before the
    // dialog is accepted.
    m_path = ToPath(m_model->filePath(current));
    ShowStatus();
}

void CFolderBrowser::ShowStatus()
{
    const std::string shortened = util::ShortenPath(m_path);
    m_status->setText(QFile::decodeName(QByteArray::fromStdString(shortened)));
}

}
