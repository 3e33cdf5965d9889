#pragma once

#include <memory>
#include <string>

#include <QImage>
#include <QRect>

#include "online/CTicker.h"

namespace database {
class CImageDatabase;
class CPictureSequence;
}

namespace saver {

class CSlideshowPainter;
class CSlideshowWnd;

// The slideshow state of one view: the painter, the news and weather data, the
// image catalogue and the picture sequence with the current picture's path.
// Created when the view is created, destroyed with it; the destruction stores the
// picture index so the next run continues after the last picture chosen, unless
// the view keeps no index (a further monitor's view). The sequence passes over
// pictures the view reports as shown elsewhere.
class CZandoroPV {
public:
    // Builds the painter (and with it the background), loads the catalogue from
    // the image folder, prunes it and removes stray files, then chooses and loads
    // the first picture. A catalogue that cannot be loaded is reported and the
    // program asked to quit with -1; the state then goes on with no pictures.
    explicit CZandoroPV(CSlideshowWnd& view);
    ~CZandoroPV();
    CZandoroPV(const CZandoroPV&) = delete;
    CZandoroPV& operator=(const CZandoroPV&) = delete;

    // Chooses the next picture and has the painter load it; true when a picture
    // was chosen and the painter accepted it (in the normal layout the painter
    // answers false even then: see CSlideshowPainter::LoadPicture).
    bool AdvancePicture();
    // The painter's answer for the last load: true when a picture was loaded to
    // fill the screen.
    bool LastLoadFullScreen() const { return m_lastLoadFullScreen; }

    // Loads and shows the picture at `path` outside the sequence (a monitor that
    // shows another view's picture); the answer as for AdvancePicture.
    bool ShowPicture(const std::string& path, const std::string& description);

    // Draws the picture and its description into `clip` of `screen` when the
    // catalogue holds pictures, then the clock when it is shown.
    void Paint(QImage& screen, const QRect& clip);

    // Loads the catalogue again exactly as at creation (load, prune, remove stray
    // files), so pictures downloaded meanwhile join the show. Holds the image
    // folder's catalogue lock throughout.
    void ReloadCatalogue();
    int PictureCount() const;

    CSlideshowPainter& Painter() { return *m_painter; }
    online::CTicker& Ticker() { return *m_ticker; }
    const std::string& CurrentPicturePath() const { return m_currentPath; }
    database::CPictureSequence& Sequence() { return *m_sequence; }

private:
    std::unique_ptr<CSlideshowPainter> m_painter;
    std::unique_ptr<online::CTicker> m_ticker;
    std::string m_currentPath;
    std::unique_ptr<database::CImageDatabase> m_catalogue;
    std::unique_ptr<database::CPictureSequence> m_sequence;
    bool m_lastLoadFullScreen = false;
    bool m_keepsIndex = true;
};

}
