/*
 * Recognises a picture's format from its leading bytes and routes decoding to the owned BMP or
 * JPEG decoder, which Open picks and keeps in m_current for GetImage, GetRowBands and Close. The
 * file, resource and memory entry points each wrap their input in a data source and pass it to
 * MakeBmp. The resized path instead drives MakeRows with three callbacks: begin sizes the bitmap,
 * sink receives decoded row bands, and buffer lends pipeline bands. Rows are then scaled or copied
 * into the bitmap as they arrive, on a worker thread when a pipeline could be started.
 */
#include "image/PLAnyPicDecoder.h"

#include <cstring>
#include <optional>
#include <system_error>

#include "image/PLAnyBmp.h"
#include "image/PLBilinearContribDef.h"
#include "image/PLBmp.h"
#include "image/PLBmpDecoder.h"
#include "image/PLFileSource.h"
#include "image/PLJPEGDecoder.h"
#include "image/PLMemSource.h"
#include "image/PLResourceSource.h"
#include "image/PLRowPipeline.h"
#include "image/PLStreamScaler.h"
#include "image/PLTextException.h"

namespace {

// Bytes of the data the recogniser looks at.
constexpr std::size_t kProbeBytes = 512;

// False when fewer than `length` bytes are available, so memcmp never reads past the probed data.
bool StartsWith(const uint8_t* data, std::size_t size, const char* text, std::size_t length)
{
    return size >= length && std::memcmp(data, text, length) == 0;
}

bool IsTargaDepth(uint8_t v)
{
    return v == 8 || v == 15 || v == 16 || v == 24 || v == 32;
}

// Targa has no magic, so the header bytes are range-checked instead: byte 1 below 2, byte 2 in 0–3
// or 9–11, byte 7 zero or a listed depth, and byte 16 a listed depth. At least 17 bytes are needed
// to reach byte 16.
bool IsTarga(const uint8_t* d, std::size_t size)
{
    if (size < 17)
        return false;
    const bool type = d[2] <= 3 || (d[2] >= 9 && d[2] <= 11);
    return d[1] < 2 && type && (d[7] == 0 || IsTargaDepth(d[7])) && IsTargaDepth(d[16]);
}

// Matches one of three byte patterns starting at offset 522, so more than 540 bytes must be
// present.
bool IsPict(const uint8_t* d, std::size_t size)
{
    if (size <= 540)
        return false;
    const uint8_t* p = d + 522;
    return (p[0] == 0x00 && p[1] == 0x11 && p[2] == 0x02 && p[3] == 0xFF)
        || (p[0] == 0x00 && p[1] == 0x11 && p[2] == 0x01)
        || (p[0] == 0x11 && p[1] == 0x01 && p[2] == 0x01 && p[3] == 0x00);
}

bool IsEps(const uint8_t* d, std::size_t size)
{
    if (size < 28)
        return false;
    const bool magic = (d[0] == 0xC5 && d[1] == 0xD0 && d[2] == 0xD3 && d[3] == 0xC6)
        || (d[0] == 0xC6 && d[1] == 0xD3 && d[2] == 0xD0 && d[3] == 0xC5);
    // ORs the four bytes rather than assembling them, so the result is non-zero exactly when any
    // byte of the field is, whatever the byte order.
    auto word = [d](std::size_t at) { return d[at] | d[at + 1] | d[at + 2] | d[at + 3]; };
    return magic && word(20) != 0 && word(24) != 0;
}

}

PLAnyPicDecoder::PLAnyPicDecoder()
    : m_bmpDecoder(std::make_unique<PLBmpDecoder>()), m_jpegDecoder(std::make_unique<PLJPEGDecoder>())
{
}

PLAnyPicDecoder::~PLAnyPicDecoder() = default;

// Signatures are tested in a fixed order on at most the first 512 bytes, and the first match wins.
// For example, data starting with "BM" is reported as BMP even if a later test would also match.
PLFileType PLAnyPicDecoder::DetermineFileType(const uint8_t* d, std::size_t size)
{
    if (d == nullptr)
        return PLFileType::Unknown;
    const std::size_t n = size < kProbeBytes ? size : kProbeBytes;
    for (const char* sig : {"BA", "BM", "IC", "CI", "CP"}) {
        if (StartsWith(d, n, sig, 2))
            return PLFileType::Bmp;
    }
    if (IsTarga(d, n))
        return PLFileType::Targa;
    if (StartsWith(d, n, "II*\0", 4) || StartsWith(d, n, "MM\0*", 4))
        return PLFileType::Tiff;
    if (StartsWith(d, n, "GIF8", 4))
        return PLFileType::Gif;
    // IsPict gets the full size rather than n because its pattern lies beyond the 512-byte probe
    // window.
    if (IsPict(d, size))
        return PLFileType::Pict;
    if (StartsWith(d, n, "\xFF\xD8\xFF", 3))
        return PLFileType::Jpeg;
    if (StartsWith(d, n, "\x89PNG", 4))
        return PLFileType::Png;
    if (IsEps(d, n))
        return PLFileType::Eps;
    if (n >= 3 && d[0] == 0x0A && d[2] == 0x01)
        return PLFileType::Pcx;
    if (StartsWith(d, n, "P2", 2) || StartsWith(d, n, "P5", 2))
        return PLFileType::Pgm;
    if (StartsWith(d, n, "P3", 2) || StartsWith(d, n, "P6", 2))
        return PLFileType::Ppm;
    if (StartsWith(d, n, "8BPS", 4))
        return PLFileType::Psd;
    if (n >= 2 && d[0] == 0x01 && d[1] == 0xDA)
        return PLFileType::Sgi;
    if (StartsWith(d, n, "FORM", 4))
        return PLFileType::Iff;
    return PLFileType::Unknown;
}

void PLAnyPicDecoder::DecodeFromFile(const std::string& path, PLBmp& bmp, int depth)
{
    PLFileSource source(path);
    MakeBmp(source, bmp, depth);
}

void PLAnyPicDecoder::DecodeFromFileReduced(const std::string& path, PLBmp& bmp, int32_t minWidth,
                                            int32_t minHeight)
{
    // The minimum size is reset on success and on failure, so a later decode through this instance
    // is never reduced.
    m_jpegDecoder->SetMinimumOutputSize(minWidth, minHeight);
    try {
        DecodeFromFile(path, bmp, 32);
    } catch (...) {
        m_jpegDecoder->SetMinimumOutputSize(0, 0);
        throw;
    }
    m_jpegDecoder->SetMinimumOutputSize(0, 0);
}

void PLAnyPicDecoder::DecodeFromResource(int resourceId, PLBmp& bmp, int depth)
{
    PLResourceSource source(resourceId);
    MakeBmp(source, bmp, depth);
}

void PLAnyPicDecoder::DecodeFromMemory(const uint8_t* data, std::size_t size, PLBmp& bmp, int depth)
{
    PLMemSource source(data, size);
    MakeBmp(source, bmp, depth);
}

void PLAnyPicDecoder::CheckPicture(const uint8_t* data, std::size_t size)
{
    // BMP data is checked by decoding it fully into a throwaway bitmap with a fresh decoder. Every
    // other format, even one that is recognised, is rejected.
    switch (DetermineFileType(data, size)) {
    case PLFileType::Jpeg:
        PLJPEGDecoder::CheckData(data, size);
        return;
    case PLFileType::Bmp: {
        PLAnyPicDecoder decoder;
        PLAnyBmp bmp;
        decoder.DecodeFromMemory(data, size, bmp);
        return;
    }
    default:
        throw PLTextException(PL_ERR_UNKNOWN_FILE_TYPE, "Unknown file type.");
    }
}

void PLAnyPicDecoder::Open(PLDataSource& source)
{
    // Cleared first so that a failed recognition leaves no decoder from an earlier picture for
    // GetImage or Close.
    m_current = nullptr;
    switch (DetermineFileType(source.GetData(), source.GetFileSize())) {
    case PLFileType::Bmp:
        m_current = m_bmpDecoder.get();
        break;
    case PLFileType::Jpeg:
        m_current = m_jpegDecoder.get();
        break;
    case PLFileType::Unknown:
        RaiseError(PL_ERR_UNKNOWN_FILE_TYPE, "Unknown file type.");
    default:
        RaiseError(PL_ERR_NOT_COMPILED, "Library not compiled for this file type.");
    }
    m_current->Open(source);
    SetInfo(*m_current);
}

void PLAnyPicDecoder::GetImage(PLBmp& bmp)
{
    m_current->GetImage(bmp);
}

void PLAnyPicDecoder::GetRowBands(const RowSink& sink, const BandBuffer& buffer)
{
    m_current->GetRowBands(sink, buffer);
}

void PLAnyPicDecoder::DecodeFromFileResized(const std::string& path, PLBmp& bmp,
                                            const std::function<PLPoint(int32_t width, int32_t height)>& chooseSize,
                                            const RowsDone& rowsDone)
{
    // Delegates with a default bilinear kernel of width 0.64, a temporary that lives until the
    // call returns.
    DecodeFromFileResized(path, bmp, PLBilinearContribDef(), chooseSize, rowsDone);
}

void PLAnyPicDecoder::DecodeFromFileResized(const std::string& path, PLBmp& bmp, const PLContribDef& kernel,
                                            const std::function<PLPoint(int32_t width, int32_t height)>& chooseSize,
                                            const RowsDone& rowsDone)
{
    PLFileSource source(path);
    std::optional<PLStreamScaler> scaler;
    // copied counts the rows memcpy'd when there is no scaler; reported is the first row not yet
    // passed to rowsDone.
    int32_t copied = 0;
    int32_t reported = 0;
    // Fits (or copies, at the picture's own size) source rows into bmp and reports
    // the rows finished; runs on the pipeline's worker when there is one.
    auto fit = [&](const uint8_t* const* rows, int32_t count) {
        // In the copy case, rows beyond the bitmap's height are dropped.
        for (int32_t i = 0; i < count; ++i) {
            if (scaler)
                scaler->PushRow(rows[i]);
            else if (copied < bmp.GetHeight())
                std::memcpy(bmp.GetRows()[copied++], rows[i], bmp.GetRowBytes());
        }
        // rowsDone is called only when done has grown, with the run starting at the last reported
        // row. For example, a copy at the picture's own 800 × 600 size fed bands of 16 rows calls
        // rowsDone(0, 16), then rowsDone(16, 16), and so on.
        const int32_t done = scaler ? scaler->GetRowsWritten() : copied;
        if (rowsDone && done > reported)
            rowsDone(reported, done - reported);
        reported = done;
    };
    // Declared after everything `fit` uses, so it is joined before they go.
    std::optional<PLRowPipeline> pipeline;
    auto begin = [&](const PLBmpInfo& info) {
        // The bitmap is always 32 bits per pixel at the chosen size; a scaler exists only when the
        // chosen size differs from the picture's in either dimension.
        const PLPoint size = chooseSize(info.GetWidth(), info.GetHeight());
        bmp.Create(size.x, size.y, 32, info.HasAlpha(), false, nullptr, 0, info.GetResolution());
        if (size.x != info.GetWidth() || size.y != info.GetHeight())
            scaler.emplace(kernel, info.GetWidth(), info.GetHeight(), size.x, size.y, bmp.GetRows());
        // A plain copy gains nothing from a second thread unless the caller works
        // on the rows.
        const std::size_t rowBytes = 4 * static_cast<std::size_t>(info.GetWidth());
        // No pipeline is made when there is neither a scaler nor rowsDone, or when Worthwhile
        // rejects rows this wide. In that case sink fits rows inline.
        if (!(scaler || rowsDone) || !PLRowPipeline::Worthwhile(rowBytes))
            return;
        try {
            pipeline.emplace(rowBytes, fit);
        } catch (const std::system_error&) {
            // No thread to be had: the rows are fitted on this one.
        }
    };
    auto sink = [&](uint8_t* const* rows, int32_t count) {
        // Rows go through the pipeline whenever begin started one; otherwise they are fitted on
        // the decoding thread before sink returns.
        if (pipeline)
            pipeline->Push(rows, count);
        else
            fit(rows, count);
    };
    // The decoder writes straight into the pipeline's bands.
    auto buffer = [&](int32_t& rows) { return pipeline ? pipeline->Acquire(rows) : nullptr; };
    // begin, sink and buffer all capture this frame's locals by reference, so none of them may be
    // kept past this call.
    MakeRows(source, begin, sink, buffer);
    // Only a started pipeline needs Finish; without one, every row was already fitted inside sink.
    if (pipeline)
        pipeline->Finish();
}

void PLAnyPicDecoder::Close()
{
    // With no current decoder this only clears the pointer, so Close may follow a failed Open.
    if (m_current != nullptr)
        m_current->Close();
    m_current = nullptr;
}
