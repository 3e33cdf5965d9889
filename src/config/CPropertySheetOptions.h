#pragma once

#include <array>

#include <QDialog>

#include "database/DatabaseLimit.h"
#include "widgets/CWndSpecialFX.h"

class QPushButton;
class QTabWidget;

namespace config {

class CPropertyPage;
class CPropertyPageImages;

// The settings sheet: the pages Common, Newsflash, Images and Wallpaper with OK,
// Cancel and Apply. It opens on the page that was active when it last closed
// (DefPage, also after Cancel). OK and Apply write every page that has been shown;
// a page that refuses one of its numbers keeps the sheet open on it. Window
// thread only.
class CPropertySheetOptions : public QDialog {
    Q_OBJECT

public:
    // Button ids, also their object names.
    enum ButtonId {
        kOk = 1,
        kCancel = 2,
        kApply = 12321,
    };
    static constexpr int kPageCount = 4;

    explicit CPropertySheetOptions(QWidget* parent = nullptr);
    ~CPropertySheetOptions() override;

    // Initialises and opens the sheet with its effect and runs it until OK, Cancel
    // or the close box; returns the dialog result.
    int DoModal();

    CPropertyPage* Page(int index) const { return m_pages[static_cast<std::size_t>(index)]; }
    CPropertyPageImages* ImagesPage() const;
    int ActivePage() const;
    // Makes page `index` the active page, as a click on its tab does: the page that
    // is left must accept its numbers first. False when it refused.
    bool SetActivePage(int index);

    // OK and Apply: the active page checks its numbers, then every page that has
    // been shown writes its settings. False when a number was refused.
    bool Confirm();

signals:
    // "Delete completely" on the Images page emptied the image database.
    void databaseDeleted();
    // The Images page's controls now choose `limit` (not yet stored): the
    // configuration dialog shows which pictures it would remove.
    void limitChanged(const database::DatabaseLimit& limit);

protected:
    void done(int result) override;

private:
    void OnInitDialog();
    void OnCurrentChanged(int index);
    // OK, Cancel and Apply at the bottom right, wide enough for their (translated) texts.
    void PlaceButtons();

    QTabWidget* m_tabs;
    std::array<CPropertyPage*, kPageCount> m_pages{};
    QPushButton* m_apply = nullptr;
    widgets::CWndSpecialFX m_effects;
    int m_shownPage = -1;
    bool m_switching = false;
    bool m_closing = false;
};

}
