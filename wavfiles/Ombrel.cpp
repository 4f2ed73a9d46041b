/*
 * Gives the codec's three entry points: decoding a WAV file into PCM blocks for a callback,
 * encoding PCM pulled from a callback into a WAV file, and reading a file's header fields. Each
 * call builds a fresh worker with nothrow new. A failed allocation is therefore reported and
 * returned as kOmbrelNoWorker rather than thrown, and unique_ptr frees the worker on every return.
 */
#include "Ombrel.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "WaveHeader.h"
#include "SectorFile.h"
#include "ReportErrorDll.h"
#include "WaveDecoder.h"
#include "WaveEncoder.h"

// PCM blocks cross the boundary as the file stores them.
static_assert(std::endian::native == std::endian::little, "the codec hands on little-endian PCM as stored");

namespace {

constexpr const char* kSource = "Ombrel";
constexpr int kLineDecode = 63;
constexpr int kLineEncode = 95;
constexpr int kLineHeader = 119;

}  // namespace

COmbrel::COmbrel() = default;
COmbrel::~COmbrel() = default;
COmbrel& COmbrel::operator=(const COmbrel&) = default;

unsigned int COmbrel::Decode(const char* path, OmbrelDecodeCallback callback) {
  std::unique_ptr<ombrel::CWaveDecoder> decoder(new (std::nothrow) ombrel::CWaveDecoder(path, callback));
  if (!decoder) {
    ReportErrorDll(kSource, kLineDecode, "");
    return kOmbrelNoWorker;
  }
  return decoder->Decode();
}

unsigned int COmbrel::Encode(const char* path, AudioQuality format, OmbrelEncodeCallback callback, int* writeError) {
  std::unique_ptr<ombrel::CWaveEncoder> encoder(new (std::nothrow) ombrel::CWaveEncoder(path, format, callback));
  if (!encoder) {
    ReportErrorDll(kSource, kLineEncode, "");
    return kOmbrelNoWorker;
  }
  const unsigned int result = encoder->Encode();
  // Only kOmbrelNotWritten carries an errno, the encoder's reason there was no room (for example
  // ENOSPC); every other result gives 0, and a null writeError is left alone.
  if (writeError) *writeError = result == kOmbrelNotWritten ? encoder->NoRoomCause() : 0;
  return result;
}

unsigned int COmbrel::GetHeaderParameters(const char* path, OmbrelWaveHeaderInfo* info) {
  if (!info) {
    ReportErrorDll(kSource, __LINE__, "");
    return 1;
  }
  // Zeroed first, so every later failure leaves the caller all-zero fields.
  std::memset(info, 0, sizeof *info);
  std::unique_ptr<ombrel::CLargeFile> file(new (std::nothrow) ombrel::CLargeFile);
  if (!file) {
    ReportErrorDll(kSource, kLineHeader, "");
    return kOmbrelNoWorker;
  }
  // The file reports its own open failure; a header that fails to parse returns 1 with no report.
  if (file->Open(path, ombrel::CLargeFile::kModeRead) != ombrel::CLargeFile::kOk) return 1;
  ombrel::WaveHeader header;
  ombrel::CLargeFileSource source(*file);
  const ombrel::WaveHeaderError error = ombrel::ParseWaveHeader(source, &header);
  // Closed before the parse result is checked, so both outcomes release the file.
  file->Close();
  if (error != ombrel::WaveHeaderError::None) return 1;
  info->samplesPerSecond = static_cast<int32_t>(header.samplesPerSecond);
  info->bitsPerSample = static_cast<int16_t>(header.bitsPerSample);
  info->channels = static_cast<int16_t>(header.channels);
  info->formatTag = static_cast<int16_t>(header.formatTag);
  // The 64-bit offset and size saturate rather than wrap: a data chunk of 0x100000010 bytes reads
  // as 0xFFFFFFFF, not 0x10.
  info->dataOffset = static_cast<uint32_t>(std::min<uint64_t>(header.dataOffset, 0xFFFFFFFFu));
  info->dataSize = static_cast<uint32_t>(std::min<uint64_t>(header.dataSize, 0xFFFFFFFFu));
  return 0;
}
