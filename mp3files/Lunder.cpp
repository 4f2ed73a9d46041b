/*
 * Entry points of the codec. Each call builds one decoder or encoder worker with nothrow new, runs
 * it once, and lets the unique_ptr destroy it before returning. Encode and EncodeStream share
 * RunEncoder: one passes a raw path and the other a pull callback, with the other left null.
 */
#include "Lunder.h"

#include <memory>
#include <new>

#include "MP3Decoder.h"
#include "MP3Encoder.h"
#include "ReportErrorDll.h"

namespace {

constexpr const char* kSource = "Lunder";
constexpr int kLineDecode = 39;
constexpr int kLineEncode = 63;

}  // namespace

CLunder::CLunder() = default;
CLunder& CLunder::operator=(const CLunder&) = default;

unsigned int CLunder::Decode(const char* mp3Path, LunderProgressCallback progress, OmbrelDecodeCallback data) {
  // nothrow new gives null instead of throwing, so a failed allocation is reported and becomes
  // result 3 rather than an exception.
  std::unique_ptr<lunder::CMP3Decoder> decoder(new (std::nothrow) lunder::CMP3Decoder(mp3Path, progress, data));
  if (!decoder) {
    ReportErrorDll(kSource, kLineDecode, "");
    return kLunderNoWorker;
  }
  return decoder->Decode();
}

namespace {

unsigned int RunEncoder(const char* rawInputPath, OmbrelEncodeCallback pull, short kbps, AudioQuality format,
                        const char* destinationPath, LunderProgressCallback progress, LunderPriority priority,
                        int* writeError) {
  std::unique_ptr<lunder::CMP3Encoder> encoder(new (std::nothrow) lunder::CMP3Encoder(
      rawInputPath, pull, kbps, format, destinationPath, progress, priority));
  if (!encoder) {
    ReportErrorDll(kSource, kLineEncode, "");
    return kLunderNoWorker;
  }
  const unsigned int result = encoder->Encode();
  // *writeError gets the errno only with result 4. Every other result sets it to 0, and a null
  // pointer is left alone.
  if (writeError) *writeError = result == kLunderNotWritten ? encoder->NoRoomCause() : 0;
  return result;
}

}  // namespace

unsigned int CLunder::Encode(const char* rawInputPath, short kbps, AudioQuality format, const char* destinationPath,
                             LunderProgressCallback progress, LunderPriority priority, int* writeError) {
  return RunEncoder(rawInputPath, nullptr, kbps, format, destinationPath, progress, priority, writeError);
}

unsigned int CLunder::EncodeStream(OmbrelEncodeCallback pull, short kbps, AudioQuality format,
                                   const char* destinationPath, LunderProgressCallback progress,
                                   LunderPriority priority, int* writeError) {
  // A null pull is reported and answered with 1, the result for a reported failure, before any
  // worker or LAME is started.
  if (!pull) {
    ReportErrorDll(kSource, __LINE__, "The MP3 export was given no audio.");
    return kLunderDone;
  }
  return RunEncoder(nullptr, pull, kbps, format, destinationPath, progress, priority, writeError);
}
