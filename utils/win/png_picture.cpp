#include "utils/win/png_picture.h"

#include <wincodec.h>

#include "utils/win/resources.h"

namespace trevalle::win {
namespace {

// COM for this thread while a picture is decoded, unless the thread has it
// already (in whatever apartment).
class ComScope {
 public:
  ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }

 private:
  bool initialised_;
};

// The first frame of the PNG in `bytes`, converted to 32-bit BGR.
ComPtr<IWICFormatConverter> Decode(IWICImagingFactory& factory, std::string_view bytes) {
  IWICStream* stream = nullptr;
  if (FAILED(factory.CreateStream(&stream))) return {};
  const ComPtr<IWICStream> streamOwner(stream);
  if (FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                              static_cast<DWORD>(bytes.size())))) return {};
  IWICBitmapDecoder* decoder = nullptr;
  if (FAILED(factory.CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder))) return {};
  const ComPtr<IWICBitmapDecoder> decoderOwner(decoder);
  IWICBitmapFrameDecode* frame = nullptr;
  if (FAILED(decoder->GetFrame(0, &frame))) return {};
  const ComPtr<IWICBitmapFrameDecode> frameOwner(frame);
  IWICFormatConverter* converter = nullptr;
  if (FAILED(factory.CreateFormatConverter(&converter))) return {};
  ComPtr<IWICFormatConverter> converterOwner(converter);
  if (FAILED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return {};
  }
  return converterOwner;
}

GdiObject ToDibSection(IWICBitmapSource& source) {
  UINT width = 0, height = 0;
  if (FAILED(source.GetSize(&width, &height)) || !width || !height) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, the order WIC copies rows in
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  GdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const UINT stride = width * 4;
  if (!bitmap || FAILED(source.CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) return {};
  return bitmap;
}

}  // namespace

GdiObject LoadPngPicture(HMODULE module, WORD id) {
  const std::string_view bytes = ResourceBytes(module, MAKEINTRESOURCEW(id), RT_RCDATA);
  if (bytes.empty()) return {};
  const ComScope com;
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)))) {
    return {};
  }
  const ComPtr<IWICImagingFactory> factoryOwner(factory);
  const ComPtr<IWICFormatConverter> pixels = Decode(*factory, bytes);
  return pixels ? ToDibSection(*pixels.get()) : GdiObject();
}

}  // namespace trevalle::win
