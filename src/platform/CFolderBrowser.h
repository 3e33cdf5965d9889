#pragma once

#include <string>

#include <QDialog>

class QFileSystemModel;
class QLabel;
class QTreeView;

namespace platform {

// The folder browser: a modal tree of the file system's folders under the title
// "Current selection", with a status line that shows the selected folder's path
// shortened to 35 characters. Paths are 8-bit, as the file system names them.
class CFolderBrowser : public QDialog {
    Q_OBJECT

public:
    // The browser opens with `initialPath` selected (or its nearest existing
    // parent). `flags` are kept for callers that pass them; the status line is
    // always shown.
    CFolderBrowser(const std::string& initialPath, unsigned flags, QWidget* owner);
    ~CFolderBrowser() override;

    // 1 when the user chose a folder (GetPath() then holds it), 2 otherwise.
    int DoModal();
    // The current selection's path; the initial path until the selection changes.
    const std::string& GetPath() const { return m_path; }
    unsigned GetFlags() const { return m_flags; }

    // Selects `path` as a user's click would (tests and the initial selection).
    void Select(const std::string& path);

private:
    void OnSelectionChanged();
    void KeepSelectionInView();
    void ShowStatus();

    std::string m_path;
    unsigned m_flags;
    QFileSystemModel* m_model;
    QTreeView* m_tree;
    QLabel* m_status;
};

}
