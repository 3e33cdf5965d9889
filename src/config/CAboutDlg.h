#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include <QDialog>

namespace config {

class CHyperLink;

// The About box: product name and version from the program's version block, the
// maker's and the news site's links, the news site's picture (a link as well).
// Opens growing from its centre and blends out on "&Close" or the close box.
// Window thread only.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int IDOK = 1;
    // Control ids, also the controls' object names.
    static constexpr int kMakerLink = 1001;
    static constexpr int kVersionLine = 1022;
    static constexpr int kAddressLink = 1029;
    static constexpr int kPictureLink = 1030;
    static constexpr int kNewsSiteLink = 1031;
    static constexpr int kCreditsLabel = 1032;
    static constexpr int kOfficeLabel = 1033;
    static constexpr int kNetLabel = 1034;
    // The news site's picture (resource number).
    static constexpr int kPicture = 327;

    explicit CAboutDlg(QWidget* owner = nullptr);
    ~CAboutDlg() override;

    // Runs the box modally; IDOK when it is closed.
    int DoModal();

    // "<product name> <product version>" with every comma of the version made a
    // full stop: "Zandoro Saver 1, 0, 0, 0" reads "Zandoro Saver 1. 0. 0. 0".
    static std::string VersionLine(const std::string& productName, const std::string& productVersion);

public slots:
    // "&Close" and the close box: blends out, then ends the run.
    void done(int result) override;

private:
    void OnInitDialog();
    CHyperLink* Link(int id, const QString& text, QRect rect);
    void FitLabelsBesideLinks(std::initializer_list<std::pair<int, int>> rows);

    std::string m_productName;
    bool m_closing = false;
    bool m_finished = false;
};

}
