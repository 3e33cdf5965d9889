#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QImage>
#include <QPoint>
#include <QSize>

class PLAnyBmp;
class PLAnyPicDecoder;

namespace saver {

class CScreenLayout;

// Loads the slideshow's pictures: decodes a file and fits it to the picture box
// in one pass, and in the normal layout composes it into the background's frame
// while later rows are still being decoded, in the picture's own pixels. The
// picture on screen stays until a new one has loaded. One bitmap of the
// picture's size exists: a picture that fails to decode may have overwritten
// it, and the picture before is then decoded again. The layout and the background must outlive the loader.
// Window thread only; the composing runs on the decoder's worker thread inside Load.
class CPictureLoader {
public:
    // `background` is the window-sized background whose alpha byte frames the
    // picture; it is read while composing.
    CPictureLoader(const CScreenLayout& layout, const QImage& background);
    ~CPictureLoader();
    CPictureLoader(const CPictureLoader&) = delete;
    CPictureLoader& operator=(const CPictureLoader&) = delete;

    // Loads the picture at `path`: fitted into the canvas with `fullScreen`, else
    // into the inner picture box and composed into the background. False when the
    // path is empty, the file missing or undecodable (the file is then deleted);
    // the picture loaded before stays in all three cases (after a failed decode
    // it is decoded again; should its file be gone by then, no picture stays).
    bool Load(const std::string& path, bool fullScreen);
    // True when the last Load replaced the picture.
    bool Loaded() const { return m_lastLoadSucceeded; }

    // The fitted picture: as decoded after a full-screen load, composed into the
    // background's frame after a load in the normal layout; null before the first load.
    const QImage& Picture() const { return m_picture; }
    // The picture composed into the background (the same pixels as Picture());
    // null after a full-screen load.
    const QImage& Composite() const { return m_composite; }

    // The decoder, shared with the embedded pictures of the display.
    PLAnyPicDecoder& Decoder() { return *m_decoder; }

    // The size a picture of `picture` gets in a box of `box`: a picture larger
    // in either dimension shrinks to fit, keeping its proportions; a smaller one
    // is enlarged only when the settings ask for it, by at most 20 % when so
    // limited; the picture's own size when it stays as it is. Load resizes
    // bilinearly to it while decoding.
    static QSize FittedSize(QSize picture, QSize box);

private:
    // Decodes `path` into the picture bitmap as Load describes; false when it
    // cannot be decoded (the picture is then null).
    bool Decode(const std::string& path, bool fullScreen);
    // Rows firstRow .. firstRow + count - 1 of the picture being loaded (in
    // m_pictureBitmap) composed into the background at `at`, each through the row
    // buffer and back into the picture's row. Runs on the decoder's worker thread.
    void ComposeRows(QPoint at, int32_t firstRow, int32_t count);

    const CScreenLayout& m_layout;
    const QImage& m_background;
    std::unique_ptr<PLAnyPicDecoder> m_decoder;
    std::unique_ptr<PLAnyBmp> m_pictureBitmap; // the picture shown, composed in the normal layout
    std::unique_ptr<PLAnyBmp> m_composeRow;    // one row of the background to compose into
    QImage m_picture;                          // a view of m_pictureBitmap
    QImage m_composite;                        // the same view (normal layout only)
    std::string m_shownPath;                   // the file of the picture shown, and its layout
    bool m_shownFullScreen = false;
    bool m_lastLoadSucceeded = false;
};

}
