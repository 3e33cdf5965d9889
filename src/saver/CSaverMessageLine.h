#pragma once

#include <string>

#include "online/IUpdateReport.h"

namespace saver {

class CSlideshowWnd;

// The saver's message line as the report of a picture update (the progress
// window passes its lines on to it in saver mode): status lines and error lines
// become the view's status text, an error also ends the activity animation 30 s
// later, and a stored picture makes the slideshow reload its catalogue so the
// picture joins this run's show.
//
// Calls come from the fetch worker and are handed to the view's thread. The
// owner destroys the update before the view.
class CSaverMessageLine : public online::IUpdateReport {
public:
    explicit CSaverMessageLine(CSlideshowWnd& view);

    void SetStatus(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void SetProgress(int, int) override {}
    void CloseAfter(int) override {}
    bool IsTerminating() const override { return false; }
    void PictureStored() override;

private:
    CSlideshowWnd& m_view;
};

}
