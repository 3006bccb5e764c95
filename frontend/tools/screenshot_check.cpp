// Checks a screenshot of the game: that it is not blank, and that each expected label was drawn
// and shows on it (the pixels where the frame placed the label hold the label's colour and
// something else). Usage: screenshot_check FILE.png [LABEL | --any-label | --differs-from OTHER.png]...
// The labels come from FILE.png.labels.tsv, written beside the screenshot. --differs-from fails
// when the picture is nearly the same as another one (a screen that did not change).
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Rectangle in image pixels from the top left, colour channels in 0..1, then the label's text and
// its object path.
struct Label {
  float x, y, w, h, r, g, b, a;
  std::string text, path;
};

// Reads one label per line from ten tab-separated fields in the order of the struct. A file that
// cannot be opened gives an empty list, so each label asked for is then reported as not drawn.
std::vector<Label> ReadLabels(const std::string& file) {
  std::vector<Label> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Label l;
    std::string field;
    std::vector<std::string> f;
    while (std::getline(s, field, '\t')) f.push_back(field);
    if (f.size() < 10) continue;
    l.x = std::stof(f[0]), l.y = std::stof(f[1]), l.w = std::stof(f[2]), l.h = std::stof(f[3]);
    l.r = std::stof(f[4]), l.g = std::stof(f[5]), l.b = std::stof(f[6]), l.a = std::stof(f[7]);
    l.text = f[8];
    l.path = f[9];
    out.push_back(l);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.png [LABEL...]\n", argv[0]);
    return 2;
  }
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(argv[1], &w, &h, &n, 3);
  if (!px) {
    std::fprintf(stderr, "%s: cannot read the image: %s\n", argv[1], stbi_failure_reason());
    return 1;
  }
  auto at = [&](int x, int y) { return px + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3; };

  // Not blank: many colours, and brightness that varies across the picture.
  std::set<int> colours;
  double sum = 0, sum2 = 0;
  const int step = 3;
  int count = 0;
  for (int y = 0; y < h; y += step)
    for (int x = 0; x < w; x += step) {
      const unsigned char* p = at(x, y);
      colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
      const double lum = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      sum += lum;
      sum2 += lum * lum;
      ++count;
    }
  const double mean = sum / count, sd = std::sqrt(std::max(0.0, sum2 / count - mean * mean));
  std::printf("%s: %dx%d, %zu colours, brightness %.1f +- %.1f\n", argv[1], w, h, colours.size(), mean, sd);
  int failures = 0;
  if (colours.size() < 40 || sd < 8) {
    std::fprintf(stderr, "%s: the picture is blank\n", argv[1]);
    ++failures;
  }

  const auto labels = ReadLabels(std::string(argv[1]) + ".labels.tsv");
  for (int i = 2; i < argc; ++i) {
    const std::string want = argv[i];
    if (want == "--differs-from" && i + 1 < argc) {
      const char* other = argv[++i];
      int ow = 0, oh = 0, on = 0;
      unsigned char* op = stbi_load(other, &ow, &oh, &on, 3);
      if (!op) {
        std::fprintf(stderr, "%s: cannot read the image: %s\n", other, stbi_failure_reason());
        ++failures;
        continue;
      }
      // The share of pixels that differ clearly; a screen that changed differs in many.
      long changed = 0, compared = 0;
      if (ow == w && oh == h)
        for (int y = 0; y < h; y += step)
          for (int x = 0; x < w; x += step) {
            const unsigned char* a = at(x, y);
            const unsigned char* b = op + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
            changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 48;
            ++compared;
          }
      const double share = compared ? static_cast<double>(changed) / static_cast<double>(compared) : 1.0;
      stbi_image_free(op);
      if (share < 0.05) {
        std::fprintf(stderr, "%s: nearly the same as %s (%.1f %% of pixels differ)\n", argv[1], other, share * 100);
        ++failures;
      } else {
        std::printf("%s: differs from %s in %.1f %% of pixels\n", argv[1], other, share * 100);
      }
      continue;
    }
    const bool any = want == "--any-label";
    bool found = false, shown = false;
    for (const Label& l : labels) {
      if (!any && l.text != want) continue;
      found = true;
      int near = 0, far = 0, total = 0;
      for (int y = static_cast<int>(l.y); y < static_cast<int>(l.y + l.h) && y < h; ++y)
        for (int x = static_cast<int>(l.x); x < static_cast<int>(l.x + l.w) && x < w; ++x) {
          if (x < 0 || y < 0) continue;
          const unsigned char* p = at(x, y);
          const double d = std::abs(p[0] - l.r * 255) + std::abs(p[1] - l.g * 255) + std::abs(p[2] - l.b * 255);
          (d < 60 ? near : far) += 1;
          ++total;
        }
      if (total > 0 && near >= std::max(4, total / 200) && far > total / 10) shown = true;
    }
    if (!found) std::fprintf(stderr, "%s: no label \"%s\" was drawn\n", argv[1], want.c_str());
    else if (!shown) std::fprintf(stderr, "%s: the label \"%s\" does not show\n", argv[1], want.c_str());
    else std::printf("%s: label \"%s\" shows\n", argv[1], want.c_str());
    if (!found || !shown) ++failures;
  }
  stbi_image_free(px);
  return failures == 0 ? 0 : 1;
}
