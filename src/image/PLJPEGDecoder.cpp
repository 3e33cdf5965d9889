#include "image/PLJPEGDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "image/PLAnyBmp.h"
#include "image/PLBmp.h"
#include "image/PLDataSource.h"
#include "image/PLExif.h"
#include "image/PLTextException.h"

// libjpeg reports fatal errors through error_exit, which must not return. Throwing
// a C++ exception through libjpeg's C frames is undefined, so the hook formats the
// message and jumps back to the setjmp point in ReadHeader or ReadRows; those
// functions hold no object with a destructor. The caller then destroys the
// decompressor and throws.

namespace {

// libjpeg keeps at most this much memory for one picture (coefficient buffers of
// progressive pictures included); more is an error, not a swap file.
constexpr long kMaxLibjpegMemory = 512L << 20;
// Hostile progressive files can ask for thousands of tiny scans.
constexpr int kMaxScans = 1000;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool endedEarly; // the data ended before the picture did
};

struct SourceManager {
    jpeg_source_mgr pub;
};

struct Progress {
    jpeg_progress_mgr pub;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

extern "C" {

void OnErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (a premature end among them) are not reported.
void OnEmitMessage(j_common_ptr, int) {}
void OnOutputMessage(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo)
{
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number <= kMaxScans)
        return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "Too many scans in a progressive JPEG file");
    std::longjmp(err->jump, 1);
}

void OnInitSource(j_decompress_ptr) {}

// JPEG standard B.1.1.2: data ends with the EOI marker. Past the end of the data,
// libjpeg gets one, so a truncated file decodes as far as it goes.
boolean OnFillInputBuffer(j_decompress_ptr cinfo)
{
    reinterpret_cast<ErrorManager*>(cinfo->err)->endedEarly = true;
    cinfo->err->msg_code = JWRN_JPEG_EOF;
    (*cinfo->err->emit_message)(reinterpret_cast<j_common_ptr>(cinfo), -1);
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
}

void OnSkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    if (static_cast<unsigned long>(count) > src->bytes_in_buffer) {
        OnFillInputBuffer(cinfo);
        return;
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void OnTermSource(j_decompress_ptr) {}

}

struct Context {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    SourceManager src{};
    Progress progress{};
    bool created = false;
    int exifOrientation = 0;
    int32_t minWidth = 0;
    int32_t minHeight = 0;
};

// The largest divisor of 8, 4 and 2 that leaves the picture at least minWidth x
// minHeight; 1 when none does or no minimum is set.
unsigned int ScaleDenominator(const Context& s)
{
    if (s.minWidth <= 0 || s.minHeight <= 0)
        return 1;
    for (const unsigned int denominator : {8U, 4U, 2U}) {
        const JDIMENSION width = (s.cinfo.image_width + denominator - 1) / denominator;
        const JDIMENSION height = (s.cinfo.image_height + denominator - 1) / denominator;
        if (width >= static_cast<JDIMENSION>(s.minWidth) && height >= static_cast<JDIMENSION>(s.minHeight))
            return denominator;
    }
    return 1;
}

// Sets the output scale and lets libjpeg compute the output size. False on a
// libjpeg error.
bool ChooseOutputSize(Context& s, unsigned int denominator)
{
    if (setjmp(s.err.jump) != 0)
        return false;
    s.cinfo.scale_num = 1;
    s.cinfo.scale_denom = denominator;
    jpeg_calc_output_dimensions(&s.cinfo);
    return true;
}

// Creates the decompressor over `data` and reads the header. False when libjpeg
// raised an error (the message is in s.err.message).
bool ReadHeader(Context& s, const uint8_t* data, std::size_t size)
{
    if (setjmp(s.err.jump) != 0)
        return false;
    jpeg_CreateDecompress(&s.cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    s.created = true;
    s.cinfo.mem->max_memory_to_use = kMaxLibjpegMemory;
    s.src.pub.init_source = OnInitSource;
    s.src.pub.fill_input_buffer = OnFillInputBuffer;
    s.src.pub.skip_input_data = OnSkipInputData;
    s.src.pub.resync_to_restart = jpeg_resync_to_restart;
    s.src.pub.term_source = OnTermSource;
    s.src.pub.next_input_byte = data;
    s.src.pub.bytes_in_buffer = size;
    s.cinfo.src = &s.src.pub;
    s.progress.pub.progress_monitor = OnProgress;
    s.cinfo.progress = &s.progress.pub;
    jpeg_save_markers(&s.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&s.cinfo, TRUE);
    return true;
}

// Decompresses into `rows` (output_height of them). False on a libjpeg error.
bool ReadRows(Context& s, uint8_t* const* rows, JDIMENSION width, JDIMENSION height)
{
    if (setjmp(s.err.jump) != 0)
        return false;
    jpeg_start_decompress(&s.cinfo);
    if (s.cinfo.output_width != width || s.cinfo.output_height != height) {
        std::snprintf(s.err.message, sizeof s.err.message, "JPEG output size differs from its header");
        return false;
    }
    const JDIMENSION rowsPerCall = s.cinfo.out_color_space == JCS_GRAYSCALE ? 1 : 32;
    while (s.cinfo.output_scanline < height) {
        const JDIMENSION left = height - s.cinfo.output_scanline;
        auto* target = const_cast<JSAMPARRAY>(rows + s.cinfo.output_scanline);
        jpeg_read_scanlines(&s.cinfo, target, left < rowsPerCall ? left : rowsPerCall);
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

// Decompresses band by band: up to kBandRows rows into `band` (one row pointer
// each, of the output's own depth), greyscale rows widened into `wide` (32 bits),
// and each band handed to `sink`. With `buffer`, the 32-bit rows go into the rows
// it hands out instead of `band` or `wide`. False on a libjpeg error. `sink` and
// `buffer` may throw: no libjpeg frame is on the stack while they run.
constexpr JDIMENSION kBandRows = 32;

bool ReadBands(Context& s, uint8_t* const* band, uint8_t* const* wide, JDIMENSION width, JDIMENSION height,
               const PLPicDecoder::RowSink& sink, const PLPicDecoder::BandBuffer& buffer)
{
    if (setjmp(s.err.jump) != 0)
        return false;
    jpeg_start_decompress(&s.cinfo);
    if (s.cinfo.output_width != width || s.cinfo.output_height != height) {
        std::snprintf(s.err.message, sizeof s.err.message, "JPEG output size differs from its header");
        return false;
    }
    const bool grey = s.cinfo.out_color_space == JCS_GRAYSCALE;
    while (s.cinfo.output_scanline < height) {
        auto room = static_cast<int32_t>(kBandRows);
        uint8_t* const* target = buffer ? buffer(room) : nullptr;
        if (target == nullptr) {
            target = grey ? wide : band;
            room = static_cast<int32_t>(kBandRows);
        }
        const JDIMENSION limit = std::clamp<JDIMENSION>(static_cast<JDIMENSION>(room), 1, kBandRows);
        uint8_t* const* decoded = grey ? band : target;
        JDIMENSION got = 0;
        while (got < limit && s.cinfo.output_scanline < height)
            got += jpeg_read_scanlines(&s.cinfo, const_cast<JSAMPARRAY>(decoded + got), limit - got);
        if (grey) {
            for (JDIMENSION r = 0; r < got; ++r)
                for (JDIMENSION x = 0; x < width; ++x) {
                    const uint8_t v = band[r][x];
                    uint8_t* p = target[r] + 4 * static_cast<std::size_t>(x);
                    p[0] = p[1] = p[2] = v;
                    p[3] = 255;
                }
        }
        sink(target, static_cast<int32_t>(got));
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

// Decodes every row at the scale set in s.cinfo into one row of libjpeg's own
// memory. False on a libjpeg error.
bool ReadAllRows(Context& s)
{
    if (setjmp(s.err.jump) != 0)
        return false;
    jpeg_start_decompress(&s.cinfo);
    JSAMPARRAY row = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE,
                                                  s.cinfo.output_width * static_cast<JDIMENSION>(s.cinfo.output_components), 1);
    while (s.cinfo.output_scanline < s.cinfo.output_height)
        jpeg_read_scanlines(&s.cinfo, row, 1);
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

void SetUpErrors(Context& s)
{
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = OnErrorExit;
    s.err.pub.emit_message = OnEmitMessage;
    s.err.pub.output_message = OnOutputMessage;
}

int ResolutionFromDensity(const jpeg_decompress_struct& cinfo, UINT16 density)
{
    // JFIF: unit 2 is dots per centimetre.
    if (cinfo.density_unit == 2)
        return static_cast<int>(density * 2.54);
    return density;
}

}

struct PLJPEGDecoder::State : Context {};

PLJPEGDecoder::PLJPEGDecoder() : m_state(std::make_unique<State>()) {}

PLJPEGDecoder::~PLJPEGDecoder()
{
    PLJPEGDecoder::Close();
}

int PLJPEGDecoder::GetExifOrientation() const
{
    return m_state->exifOrientation;
}

void PLJPEGDecoder::SetMinimumOutputSize(int32_t minWidth, int32_t minHeight)
{
    m_state->minWidth = minWidth;
    m_state->minHeight = minHeight;
}

void PLJPEGDecoder::Close()
{
    if (m_state->created)
        jpeg_destroy_decompress(&m_state->cinfo);
    m_state->created = false;
}

void PLJPEGDecoder::Open(PLDataSource& source)
{
    Close();
    State& s = *m_state;
    s.exifOrientation = 0;
    s.cinfo = jpeg_decompress_struct{};
    SetUpErrors(s);

    const std::size_t position = source.GetPosition();
    if (!ReadHeader(s, source.GetData() + position, source.GetRemaining())) {
        Close();
        RaiseError(PL_ERR_FORMAT, std::string(s.err.message) + "\n");
    }

    for (jpeg_saved_marker_ptr marker = s.cinfo.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && s.exifOrientation == 0)
            s.exifOrientation = PLReadExifOrientation(marker->data, marker->data_length);
    }

    const bool grey = s.cinfo.out_color_space == JCS_GRAYSCALE;
    PLPoint resolution;
    if (s.cinfo.X_density != 1 && s.cinfo.Y_density != 1)
        resolution = PLPoint{ResolutionFromDensity(s.cinfo, s.cinfo.X_density),
                             ResolutionFromDensity(s.cinfo, s.cinfo.Y_density)};
    if (s.cinfo.image_width > INT32_MAX || s.cinfo.image_height > INT32_MAX) {
        Close();
        RaiseError(PL_ERR_FORMAT, "JPEG picture is too large.");
    }
    s.cinfo.dct_method = JDCT_FLOAT;
    s.cinfo.do_fancy_upsampling = FALSE;
    if (!grey)
        s.cinfo.out_color_space = JCS_EXT_BGRX;

    JDIMENSION width = s.cinfo.image_width;
    JDIMENSION height = s.cinfo.image_height;
    const unsigned int denominator = ScaleDenominator(s);
    if (denominator > 1) {
        if (!ChooseOutputSize(s, denominator)) {
            Close();
            RaiseError(PL_ERR_FORMAT, std::string(s.err.message) + "\n");
        }
        width = s.cinfo.output_width;
        height = s.cinfo.output_height;
    }
    SetInfo(PLBmpInfo(static_cast<int32_t>(width), static_cast<int32_t>(height), grey ? 8 : 32, resolution, false,
                      grey));
}

void PLJPEGDecoder::CheckData(const uint8_t* data, std::size_t size)
{
    Context s;
    SetUpErrors(s);
    bool ok = ReadHeader(s, data, size);
    if (ok) {
        // At one eighth of its size libjpeg still reads every coded bit of the
        // picture, but the inverse transform and colour conversion cost little.
        s.cinfo.scale_num = 1;
        s.cinfo.scale_denom = 8;
        s.cinfo.dct_method = JDCT_IFAST;
        s.cinfo.do_fancy_upsampling = FALSE;
        ok = ReadAllRows(s);
    }
    if (s.created)
        jpeg_destroy_decompress(&s.cinfo);
    if (!ok)
        throw PLTextException(PL_ERR_FORMAT, s.err.message);
    if (s.err.endedEarly)
        throw PLTextException(PL_ERR_FORMAT, "JPEG data ends before the picture does");
}

void PLJPEGDecoder::GetImage(PLBmp& bmp)
{
    State& s = *m_state;
    if (!ReadRows(s, bmp.GetRows(), static_cast<JDIMENSION>(GetWidth()), static_cast<JDIMENSION>(GetHeight()))) {
        Close();
        RaiseError(PL_ERR_FORMAT, std::string(s.err.message) + "\n");
    }
}

void PLJPEGDecoder::GetRowBands(const RowSink& sink, const BandBuffer& buffer)
{
    State& s = *m_state;
    const bool grey = IsGreyscale();
    PLAnyBmp band;
    band.Create(GetWidth(), static_cast<int32_t>(kBandRows), grey ? 8 : 32, false, grey);
    PLAnyBmp wide;
    if (grey)
        wide.Create(GetWidth(), static_cast<int32_t>(kBandRows), 32, false, false);
    if (!ReadBands(s, band.GetRows(), grey ? wide.GetRows() : band.GetRows(), static_cast<JDIMENSION>(GetWidth()),
                   static_cast<JDIMENSION>(GetHeight()), sink, buffer)) {
        Close();
        RaiseError(PL_ERR_FORMAT, std::string(s.err.message) + "\n");
    }
}
