/*
 * Keeps the pixels and state of the objects on display and puts each one onto the frame when
 * asked. Fills, lines, texts and scaled copies change a surface's own buffer at once, through
 * FillArea or the text painter, and Compose later copies the shown part to the frame with dspBlit.
 * A text object holds a style and is laid out afresh at every use; an animation holds a strip, and
 * Advance picks the slice that Compose copies. Draw only asks the owner to restack the object.
 * Describe reports the same state as text, with the texts painted on a surface taken from
 * m_Painted.
 */
#include "DisplayObjects.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "DisplayManager.h"

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string rectText(int x, int y, int w, int h) {
  // Four ints of up to 11 characters, three commas and the terminator need 48 bytes, so nothing is
  // cut.
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", x, y, w, h);
  return buffer;
}

std::string colourText(DspColour c) {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%d,%d,%d", c.red, c.green, c.blue);
  return buffer;
}

std::string positionText(int x, int y) {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%d,%d", x, y);
  return buffer;
}

}  // namespace

void dspBlit(DspPixels dst, int dx, int dy, const DspPixels& src, int sx, int sy, int w, int h, bool keyed,
             uint32_t key) {
  // Clip the source rectangle to the source, then the result to the target.
  if (sx < 0) { w += sx; dx -= sx; sx = 0; }
  if (sy < 0) { h += sy; dy -= sy; sy = 0; }
  // The far edges are cut after the near ones because they depend on the moved sx and sy. A start
  // beyond the source makes w or h negative, which the test further down catches.
  w = std::min(w, src.width - sx);
  h = std::min(h, src.height - sy);
  // What is cut off at the left of the target is skipped in the source too: dx = -4 with w = 10
  // leaves w = 6, dx = 0 and sx four further on, so the remaining pixels stay in place.
  if (dx < 0) { w += dx; sx -= dx; dx = 0; }
  if (dy < 0) { h += dy; sy -= dy; dy = 0; }
  w = std::min(w, dst.width - dx);
  h = std::min(h, dst.height - dy);
  if (w <= 0 || h <= 0) return;
  // Keys arrive with or without alpha bits; only the colour is compared.
  key &= 0x00FFFFFF;
  // Weighs each channel by the alpha of the upper pixel, rounded to nearest: 200 over 100 at alpha
  // 128 gives (25600 + 12700 + 127) / 255 = 150. Alpha 0 returns the lower colour exactly, and the
  // result is opaque.
  auto blend = [](uint32_t over, uint32_t under) {
    uint32_t a = over >> 24, out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
      uint32_t o = over >> shift & 255, u = under >> shift & 255;
      out |= ((o * a + u * (255 - a) + 127) / 255) << shift;
    }
    return out;
  };
  for (int row = 0; row < h; ++row) {
    const uint32_t* s = src.pixels + size_t(sy + row) * src.width + sx;
    uint32_t* d = dst.pixels + size_t(dy + row) * dst.width + dx;
    for (int x = 0; x < w; ++x) {
      uint32_t p = s[x];
      // Only opaque pixels are tested against the key. A partly clear pixel is blended even when
      // its colour equals the key.
      if (p >> 24 == 255) {
        if (!keyed || (p & 0x00FFFFFF) != key) d[x] = p;
      } else {
        d[x] = blend(p, keyed ? d[x] : key);
      }
    }
  }
}

// ---- surfaces and images ------------------------------------------------------------

DspSurfaceObject::DspSurfaceObject(DisplayManagerClass* owner, DspKind kind, int width, int height)
    : DisplayObjectClass(owner, kind), m_Source{0, 0, width, height} {
  // A surface made by size starts opaque black, with all of it as the source rectangle.
  m_Image.width = width;
  m_Image.height = height;
  m_Image.pixels.assign(size_t(width) * size_t(height), 0xFF000000u);
}

DspSurfaceObject::DspSurfaceObject(DisplayManagerClass* owner, DspKind kind, DspImage&& image, const char* source)
    : DisplayObjectClass(owner, kind), m_Image(std::move(image)), m_SourceName(source ? source : "") {
  // Transparency here is the colour key; the alpha of a 32-bit file is not used.
  for (uint32_t& p : m_Image.pixels) p |= 0xFF000000u;
  m_Source = {0, 0, m_Image.width, m_Image.height};
}

int DspSurfaceObject::IsShown() { return m_Shown ? 1 : 0; }
void DspSurfaceObject::Show(int flag) { m_Shown = flag != 0; }

void DspSurfaceObject::SetPosition(int x, int y) {
  m_X = x;
  m_Y = y;
}

void DspSurfaceObject::GetPosition(int* x, int* y) {
  if (x) *x = m_X;
  if (y) *y = m_Y;
}

// Cuts the rectangle to the image without moving the object: x = -10 with width 50 on an image 100
// wide keeps columns 0 to 39, a width of 40. A negative width or height counts as 0. Clamping left
// and top first keeps the lower bound of the later clamps from passing the upper one.
void DspSurfaceObject::SetSourceRect(int x, int y, int width, int height) {
  int left = std::clamp(x, 0, m_Image.width), top = std::clamp(y, 0, m_Image.height);
  int right = std::clamp(x + std::max(width, 0), left, m_Image.width);
  int bottom = std::clamp(y + std::max(height, 0), top, m_Image.height);
  // The last two members hold a width and a height here, not edges; all users of m_Source rely on
  // that.
  m_Source = {left, top, right - left, bottom - top};
}

void DspSurfaceObject::GetSize(int* width, int* height) {
  if (width) *width = m_Image.width;
  if (height) *height = m_Image.height;
}

// Paints nothing itself: the pixels reach the frame in Compose, and this only changes what they
// cover.
void DspSurfaceObject::Draw() { m_Owner->Raise(this); }
void DspSurfaceObject::SetTransparent(int flag) { m_Transparent = flag != 0; }
void DspSurfaceObject::SetColourKey(DspColour colour) { m_Key = colour; }
void DspSurfaceObject::BringToFront() { m_Owner->Raise(this); }
void DspSurfaceObject::SendToBack() { m_Owner->Lower(this); }

void DspSurfaceObject::DrawScaled(DspSurfaceClass* source, int flags) {
  // Find is asked before the cast, so a pointer the manager does not own is turned away without
  // being used as an object.
  if (!source || !m_Owner->Find(source)) return;
  auto* from = static_cast<DspSurfaceObject*>(source);
  // The whole surface is drawn over: only a same-sized copy keeps its texts where they were.
  KeshRect whole = from->GetSourceRect();
  if (from != this)
    m_Painted = whole.left == 0 && whole.top == 0 && whole.right == m_Image.width && whole.bottom == m_Image.height
                    ? from->m_Painted
                    : std::vector<Painted>{};
  // Nearest pixel, sampled at the centre of each target pixel; a copy first, so a surface
  // may be scaled onto itself.
  KeshRect r = from->GetSourceRect();
  // An empty source part leaves the pixels as they are; without this test the sampling below would
  // read outside the rectangle.
  if (r.right <= 0 || r.bottom <= 0 || m_Image.width <= 0 || m_Image.height <= 0) return;
  std::vector<uint32_t> copy(from->GetPixels(), from->GetPixels() + from->m_Image.pixels.size());
  int stride = from->m_Image.width;
  for (int y = 0; y < m_Image.height; ++y) {
    // Doubling puts the sample at the pixel's centre in whole numbers. From 4 rows to 2, y = 0 and
    // 1 give 1 * 4 / 4 = 1 and 3 * 4 / 4 = 3. The factor 2y + 1 stays below twice the target
    // height, so the result stays inside the source part.
    int sy = r.top + int((2 * int64_t(y) + 1) * r.bottom / (2 * int64_t(m_Image.height)));
    for (int x = 0; x < m_Image.width; ++x) {
      int sx = r.left + int((2 * int64_t(x) + 1) * r.right / (2 * int64_t(m_Image.width)));
      m_Image.pixels[size_t(y) * m_Image.width + x] = copy[size_t(sy) * stride + sx];
    }
  }
}

// Every fill and every pen step comes through here, so clipping and the list of painted texts are
// handled in one place. Right and bottom are exclusive: 0 to 10 covers columns 0 to 9.
void DspSurfaceObject::FillArea(int left, int top, int right, int bottom, uint32_t pixel) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, m_Image.width);
  bottom = std::min(bottom, m_Image.height);
  if (right <= left || bottom <= top) return;
  // A text leaves the list when its anchor point is covered. One anchored outside the area stays
  // listed even if some of its pixels are overwritten.
  std::erase_if(m_Painted, [&](const Painted& p) { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; });
  for (int y = top; y < bottom; ++y)
    std::fill(m_Image.pixels.begin() + ptrdiff_t(y) * m_Image.width + left,
              m_Image.pixels.begin() + ptrdiff_t(y) * m_Image.width + right, pixel);
}

void DspSurfaceObject::Fill(const DspFillStyle* fill) {
  if (!fill) return;
  int w = m_Image.width, h = m_Image.height;
  FillArea(0, 0, w, h, dspPixelOf(fill->fillColour));
  // A border may be as wide as the longer side and then hides the whole fill; FillArea cuts off
  // what sticks out.
  int b = std::clamp(fill->borderWidth, 0, std::max(w, h));
  if (b <= 0) return;
  uint32_t border = dspPixelOf(fill->borderColour);
  // The four strips overlap at the corners, which does no harm as they share one colour. On a
  // height of 50 with b = 2 the bottom strip is rows 48 and 49.
  FillArea(0, 0, w, b, border);
  FillArea(0, h - b, w, h, border);
  FillArea(0, 0, b, h, border);
  FillArea(w - b, 0, w, h, border);
}

void DspSurfaceObject::Clear(DspColour colour) { FillArea(0, 0, m_Image.width, m_Image.height, dspPixelOf(colour)); }

void DspSurfaceObject::DrawLines(const DspPoint* points, int count, int width, DspColour colour) {
  if (!points || count <= 0) return;
  uint32_t pixel = dspPixelOf(colour);
  // The pen reaches (w - 1) / 2 pixels to the left and w / 2 to the right of its centre: width 3
  // covers x - 1 to x + 1, width 4 covers x - 1 to x + 2.
  int w = std::clamp(width, 1, 64);
  // A square pen of the width, centred on each point of the line.
  auto plot = [&](int x, int y) { FillArea(x - (w - 1) / 2, y - (w - 1) / 2, x + w / 2 + 1, y + w / 2 + 1, pixel); };
  if (count == 1) plot(points[0].x, points[0].y);
  // Wider than the pen's reach, so an end made by cutting lies off the surface and its square
  // never shows.
  const double margin = w + 1;
  for (int i = 1; i < count; ++i) {
    double ax = points[i - 1].x, ay = points[i - 1].y, bx = points[i].x, by = points[i].y;
    // Cut the segment to the surface (and the pen's reach) first, so a far-off end point
    // costs nothing; what is left is walked by Bresenham.
    double t0 = 0, t1 = 1;
    // A point of the segment is from + t * d with t from 0 to 1; each axis narrows the range t0 to
    // t1 that is kept.
    const double d[2] = {bx - ax, by - ay}, from[2] = {ax, ay};
    const double high[2] = {m_Image.width + margin, m_Image.height + margin};
    bool visible = true;
    for (int axis = 0; axis < 2 && visible; ++axis) {
      double lo = -margin, hi = high[axis];
      // A segment parallel to this axis's edges has no crossing to compute, and dividing by d
      // would be a division by zero. It is either within the band or dropped.
      if (d[axis] == 0) {
        visible = from[axis] >= lo && from[axis] <= hi;
        continue;
      }
      // With a surface 100 wide and a margin of 2, a level line from x = -1000 to 1000 gives t =
      // 0.499 and 0.551, which is x = -2 to 102. A line running the other way yields them in
      // reverse order, hence the swap.
      double ta = (lo - from[axis]) / d[axis], tb = (hi - from[axis]) / d[axis];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      visible = t0 <= t1;
    }
    if (!visible) continue;
    int64_t x0 = std::llround(ax + t0 * d[0]), y0 = std::llround(ay + t0 * d[1]);
    int64_t x1 = std::llround(ax + t1 * d[0]), y1 = std::llround(ay + t1 * d[1]);
    int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    int64_t stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    // dy is kept negative so that one error term serves both axes. From (0,0) to (2,1) it starts
    // at 2 - 1 = 1, and the walk plots (0,0), (1,1) and (2,1).
    int64_t err = dx + dy;
    for (;;) {
      plot(int(x0), int(y0));
      // Tested after plotting, so the end point is drawn and a segment of a single pixel stops at
      // once.
      if (x0 == x1 && y0 == y1) break;
      int64_t e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += stepX;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += stepY;
      }
    }
  }
}

// Unlike m_Source, this rectangle holds real edges, with right and bottom exclusive.
void DspSurfaceObject::FillRect(const KeshRect* rectangle, DspColour colour) {
  if (!rectangle) return;
  FillArea(rectangle->left, rectangle->top, rectangle->right, rectangle->bottom, dspPixelOf(colour));
}

void DspSurfaceObject::DrawText(const DspTextStyle* style, int flags) {
  if (!style) return;
  m_Owner->GetTextPainter().Paint(Pixels(), *style, style->text);
  // Bounds the list only: once it is full, further texts are still painted but no longer listed.
  constexpr size_t kMostPainted = 256;
  if (!style->text || !*style->text) return;
  // Drawn again in the same place (a field's redraw), the text is listed once.
  std::erase_if(m_Painted, [&](const Painted& p) { return p.x == style->x && p.y == style->y; });
  if (m_Painted.size() < kMostPainted) m_Painted.push_back({style->text, style->x, style->y});
}

void DspSurfaceObject::MeasureText(const DspTextStyle* style, int maxWidth, int* bytesThatFit, int* xAfterEach,
                                   int* width) {
  // Without a style nothing fits and the width is 0; xAfterEach is left untouched.
  if (!style) {
    if (bytesThatFit) *bytesThatFit = 0;
    if (width) *width = 0;
    return;
  }
  m_Owner->GetTextPainter().Measure(*style, style->text, maxWidth, bytesThatFit, xAfterEach, width);
}

void DspSurfaceObject::Compose(DspPixels frame) {
  const DspPixels src{m_Image.pixels.data(), m_Image.width, m_Image.height};
  dspBlit(frame, m_X, m_Y, src, m_Source.left, m_Source.top, m_Source.right, m_Source.bottom, m_Transparent,
          dspPixelOf(m_Key));
}

// Each painted text follows on an indented line of its own, so the result can span several lines.
std::string DspSurfaceObject::Describe() {
  std::string line = m_Kind == DspKind::Image ? "IMAGE " : "SURFACE ";
  line += quoted(m_SourceName) + " " + positionText(m_X, m_Y) + " " +
          rectText(m_Source.left, m_Source.top, m_Source.right, m_Source.bottom);
  line += m_Transparent ? " key " + colourText(m_Key) : " opaque";
  for (const Painted& p : m_Painted) line += "\n  PAINTED " + quoted(p.text) + " " + positionText(p.x, p.y);
  return line;
}

// The copy is of kind Surface even when made from an image, and it starts shown whatever the state
// of the original. It belongs to the caller.
DspSurfaceObject* DspSurfaceObject::Clone() const {
  DspImage image = m_Image;
  auto* copy = new DspSurfaceObject(m_Owner, DspKind::Surface, std::move(image), m_SourceName.c_str());
  copy->m_X = m_X;
  copy->m_Y = m_Y;
  // Must come after construction, which sets the source rectangle to the whole image.
  copy->m_Source = m_Source;
  copy->m_Transparent = m_Transparent;
  copy->m_Key = m_Key;
  copy->m_Painted = m_Painted;
  return copy;
}

// ---- texts ---------------------------------------------------------------------------

DspTextObject::DspTextObject(DisplayManagerClass* owner, const DspTextStyle& style)
    : DisplayObjectClass(owner, DspKind::Text), m_Style(style), m_Text(style.text ? style.text : "") {
  // The style must point at the object's own string, since the caller's text need not outlive the
  // call. Whoever changes m_Text has to set this pointer again.
  m_Style.text = m_Text.c_str();
  m_Style.fontName[sizeof m_Style.fontName - 1] = 0;
}

int DspTextObject::IsShown() { return m_Shown ? 1 : 0; }
void DspTextObject::Show(int flag) { m_Shown = flag != 0; }

// A text's position lives in m_Style, where the painter reads it, and not in m_X and m_Y.
void DspTextObject::SetPosition(int x, int y) {
  m_Style.x = x;
  m_Style.y = y;
}

void DspTextObject::GetPosition(int* x, int* y) {
  if (x) *x = m_Style.x;
  if (y) *y = m_Style.y;
}

void DspTextObject::GetRect(int* left, int* top, int* right, int* bottom) {
  KeshRect r = m_Owner->GetTextPainter().Layout(m_Style, m_Style.text);
  if (left) *left = r.left;
  if (top) *top = r.top;
  if (right) *right = r.right;
  if (bottom) *bottom = r.bottom;
}

void DspTextObject::SetColour(const DspColour* colour) {
  if (colour) m_Style.textColour = *colour;
}

// Points into the object: valid as long as the text exists, and it shows later colour changes.
const DspColour* DspTextObject::GetColour() { return &m_Style.textColour; }
void DspTextObject::Draw() { m_Owner->Raise(this); }

// Mode 0 hides the text; other values change nothing, so Show is what brings it back.
void DspTextObject::SetDrawMode(int mode) {
  if (mode == 0) m_Shown = false;
}

void DspTextObject::Compose(DspPixels frame) { m_Owner->GetTextPainter().Paint(frame, m_Style, m_Style.text); }

std::string DspTextObject::Describe() {
  KeshRect r = m_Owner->GetTextPainter().Layout(m_Style, m_Style.text);
  return "TEXT " + quoted(m_Text) + " " + positionText(m_Style.x, m_Style.y) + " " +
         rectText(r.left, r.top, r.right - r.left, r.bottom - r.top) + " colour " + colourText(m_Style.textColour);
}

// ---- animations ------------------------------------------------------------------------

DspAnimationObject::DspAnimationObject(DisplayManagerClass* owner, const DspAnimationRecord& record, DspImage&& strip)
    : DisplayObjectClass(owner, DspKind::Animation), m_Strip(std::move(strip)) {
  for (uint32_t& p : m_Strip.pixels) p |= 0xFF000000u;
  // The name may fill its array without a terminator, so its length is bounded by the array.
  m_File.assign(record.file, strnlen(record.file, sizeof record.file));
  // At least one frame, and no more than the strip has columns, so the division is defined and a
  // frame of a non-empty strip is at least one pixel wide. A strip of 100 with 8 frames gives 12
  // per frame; the last 4 columns are not shown.
  m_FrameCount = std::clamp(record.frameCount, 1, std::max(1, m_Strip.width));
  m_FrameWidth = m_Strip.width / m_FrameCount;
  m_TicksPerFrame = record.ticksPerFrame;
  m_Looping = record.looping != 0;
  m_Transparent = record.transparent != 0;
  m_X = record.x;
  m_Y = record.y;
}

int DspAnimationObject::IsShown() { return m_Shown ? 1 : 0; }
void DspAnimationObject::Show(int flag) { m_Shown = flag != 0; }

void DspAnimationObject::SetPosition(int x, int y) {
  m_X = x;
  m_Y = y;
}

void DspAnimationObject::GetPosition(int* x, int* y) {
  if (x) *x = m_X;
  if (y) *y = m_Y;
}

void DspAnimationObject::GetSize(int* width, int* height) {
  if (width) *width = m_FrameWidth;
  if (height) *height = m_Strip.height;
}

void DspAnimationObject::SetFrame(int frame) {
  m_Frame = std::clamp(frame, 0, m_FrameCount - 1);
  // The chosen frame gets its full time before the next step.
  m_Elapsed = 0;
}

void DspAnimationObject::Draw() { m_Owner->Raise(this); }

// Carries the rest of the time over, so uneven calls do not slow the play: at 100 per frame with
// 30 left over, 250 ms make 280, which is 2 steps with 80 kept. A looping strip of 4 then goes
// from frame 3 to (3 + 2) % 4 = 1. Time spent hidden does not count.
void DspAnimationObject::Advance(int ms) {
  if (!m_Shown || ms <= 0 || m_TicksPerFrame <= 0 || m_FrameCount < 2) return;
  int64_t elapsed = int64_t(m_Elapsed) + ms;
  int64_t steps = elapsed / m_TicksPerFrame;
  m_Elapsed = int(elapsed % m_TicksPerFrame);
  if (m_Looping) {
    m_Frame = int((m_Frame + steps) % m_FrameCount);
  } else if (m_Frame + steps >= m_FrameCount - 1) {
    // Without looping the play stops on the last frame, and later calls end here again.
    m_Frame = m_FrameCount - 1;
    m_Elapsed = 0;
  } else {
    m_Frame += int(steps);
  }
}

// The slice starts at frame times width, so frame 2 at width 12 begins in column 24. The key is
// fixed, where a surface can set its own.
void DspAnimationObject::Compose(DspPixels frame) {
  const DspPixels src{m_Strip.pixels.data(), m_Strip.width, m_Strip.height};
  dspBlit(frame, m_X, m_Y, src, m_Frame * m_FrameWidth, 0, m_FrameWidth, m_Strip.height, m_Transparent,
          0x00FF00FF);
}

std::string DspAnimationObject::Describe() {
  return "ANIMATION " + quoted(m_File) + " " + positionText(m_X, m_Y) + " " +
         rectText(m_Frame * m_FrameWidth, 0, m_FrameWidth, m_Strip.height) +
         (m_Transparent ? " key 255,0,255" : " opaque");
}
