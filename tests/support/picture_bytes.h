// Picture files made in memory for the decoder and avatar tests: PNGs that really decode (1-bit
// grey, all black, compressed with zlib, so 20,000 x 20,000 pixels is some 50 KB), PNGs and JPEGs
// that are only a header with any size in it and a short body, and the peak memory of the
// process to show what a decode cost.
#pragma once

#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

inline void AppendBigEndian32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

inline void AppendPngChunk(std::string& out, const char* type, const std::string& data) {
    AppendBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    AppendBigEndian32(
        out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                              static_cast<uInt>(typed.size()))));
}

inline std::string PngSignatureAndHeader(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    AppendBigEndian32(header, width);
    AppendBigEndian32(header, height);
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit grey, deflate, no interlace
    AppendPngChunk(png, "IHDR", header);
    return png;
}

/// A complete 1-bit grey PNG, every pixel black.
inline std::string BlackPng(std::uint32_t width, std::uint32_t height) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::vector<Bytef> row(1 + (width + 7) / 8, 0);  // filter byte "none", then the bits
    std::string compressed;
    std::vector<Bytef> out(64 * 1024);
    auto pump = [&](int flush) {
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()),
                              out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    for (std::uint32_t y = 0; y < height; ++y) {
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        pump(Z_NO_FLUSH);
    }
    pump(Z_FINISH);
    deflateEnd(&stream);
    std::string png = PngSignatureAndHeader(width, height);
    AppendPngChunk(png, "IDAT", compressed);
    AppendPngChunk(png, "IEND", "");
    return png;
}

/// A PNG that is its header and a few bytes of image data, cut there.
inline std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string png = PngSignatureAndHeader(width, height);
    AppendPngChunk(png, "IDAT", std::string("\x78\x9c\x63\x00", 4));
    return png;
}

/// A baseline JPEG that is a JFIF segment and a frame header of the given size, cut there.
inline std::string JpegHeaderOnly(std::uint16_t width, std::uint16_t height) {
    std::string jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
    jpeg += std::string("\xff\xc0\x00\x0b\x08", 5);  // SOF0, length 11, 8-bit samples
    jpeg.push_back(static_cast<char>(height >> 8));
    jpeg.push_back(static_cast<char>(height & 0xff));
    jpeg.push_back(static_cast<char>(width >> 8));
    jpeg.push_back(static_cast<char>(width & 0xff));
    jpeg += std::string("\x01\x01\x11\x00", 4);  // one component
    return jpeg;
}

/// The most memory the process has held so far, in bytes.
inline std::uint64_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

}  // namespace test
