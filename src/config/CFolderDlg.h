#pragma once

#include <string>

#include <QDialog>

class QLineEdit;

namespace config {

// The folder dialog start-up shows when the image folder does not exist: the
// user confirms the proposed folder, types another or browses for one. The
// dialog creates nothing; start-up creates the folder. Window thread only.
class CFolderDlg : public QDialog {
    Q_OBJECT

public:
    // Dialog result ids.
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;
    // Control ids, also the controls' object names.
    static constexpr int kPathEdit = 1000;
    static constexpr int kBrowseButton = 1001;
    static constexpr int kQuestionIcon = 1049;

    explicit CFolderDlg(QWidget* owner = nullptr);
    ~CFolderDlg() override;

    // Set before DoModal (the edit field shows it), read after it. 8-bit, as the
    // file system names paths.
    void SetPath(const std::string& path) { m_path = path; }
    const std::string& GetPath() const { return m_path; }

    // IDOK after "&Create" (the path holds the edit field's text), IDCANCEL after
    // "&Cancel" or the close box (the path keeps its value). "&Create" on a folder
    // that already holds pictures asks first; "No" keeps the dialog open.
    int DoModal();

    // "&Browse...": the folder browser starting at the edit field's path; a chosen
    // folder becomes that folder followed by "/ZandoroSaverPix" in the edit field.
    void OnBrowse();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnCreate();
    // True when the chosen folder holds no pictures of the user's, is the
    // program's own, or the user confirms it after being told that it holds some.
    bool ConfirmFolderWithPictures();

    std::string m_path;
    QLineEdit* m_edit;
};

}
