#pragma once

#include <string>

namespace online {

// Where a picture update reports to: the progress window, the saver's message
// line or the console. Every call may come from a fetch worker thread; an
// implementation that touches windows hands the call to the window thread.
class IUpdateReport {
public:
    virtual ~IUpdateReport() = default;
    // A plain status line.
    virtual void SetStatus(const std::string& text) = 0;
    // An error line; "" stands for the general "Error while updating images!".
    virtual void ShowError(const std::string& text) = 0;
    // Picture `position` of `count` is on its way (0 before the first).
    virtual void SetProgress(int position, int count) = 0;
    // The window may close `milliseconds` from now (the run has ended, or a
    // result arrived after Cancel).
    virtual void CloseAfter(int milliseconds) = 0;
    // True once the user asked to cancel (the window's Cancel).
    virtual bool IsTerminating() const = 0;
    // A picture was stored and catalogued: a slideshow may reload its catalogue.
    virtual void PictureStored() = 0;
};

}
