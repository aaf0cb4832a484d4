/*
 * Moves pictures between image files and plain arrays of 32-bit pixels. Both directions hand the
 * engine's image classes the same pixel format and a row length of width * 4 bytes, and leave the
 * conversion to them.
 */
#include "DisplayImage.h"

#include "ImageFile.h"
#include "Shell.h"

namespace {

// Releases the image on each way out of the loader, early returns included.
struct ImageReleaser {
  ImageClass* image;
  ~ImageReleaser() {
    if (image) image->Release();
  }
};

PixelFormatInfo argbFormat() {
  PixelFormatInfo format;
  imgGetPixelFormat(&format, IMG_FORMAT_A8R8G8B8);
  return format;
}

}  // namespace

bool dspLoadImageFile(const char* file, DspImage* out) {
  if (!file || !*file || !out) return false;
  ImageReleaser held{imgLoadImageFile(file)};
  ImageClass* image = held.image;
  if (!image) return false;
  int width = image->GetWidth(), height = image->GetHeight();
  // Tested before the pixel buffer is allocated, since its size comes from the file.
  if (width > DSP_IMAGE_MAX_SIDE || height > DSP_IMAGE_MAX_SIDE) {
    shellPrintf("Displaydriver: %s: the image is %d x %d, larger than we accept", file, width, height);
    return false;
  }
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  PixelFormatInfo format = argbFormat();
  if (!image->CopyAllToBuffer(pixels.data(), width * 4, &format)) return false;
  // Only a 32-bit picture carries alpha; every other kind is opaque.
  if (image->GetFormat() != IMG_FORMAT_A8R8G8B8)
    for (uint32_t& p : pixels) p |= 0xFF000000u;
  // The output is written after the last step that can fail, so a failed load leaves it unchanged.
  out->width = width;
  out->height = height;
  out->pixels = std::move(pixels);
  return true;
}

bool dspWriteBmp24(const char* path, const uint32_t* pixels, int width, int height) {
  BmpImageClass image(width, height, 24);
  PixelFormatInfo format = argbFormat();
  return image.IsValid() && image.imgCopyBufferToImage(pixels, width * 4, &format) && image.WriteFile(path);
}
