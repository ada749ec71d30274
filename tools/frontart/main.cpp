// frontart spots: for each region of the loading pictures, "id x z" of a land point whose
// surroundings (40 units each way) lie in the same region, searched on rings around the origin.
// frontart crop IN OUT X Y W H: writes the rectangle of a PNG as a new PNG.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/terrain/world.h"
#include "platform/render/image.h"

namespace {

int spots() {
  vo::terrain::World w;
  w.seed_fields(vo::terrain::WORLD_SEED);
  const char* ids[] = {"campos", "forjas", "bosque", "fendas", "pantano", "picos"};
  for (const char* id : ids) {
    bool found = false;
    for (double r = 40; r < 2400 && !found; r += 20)
      for (double a = 0; a < 360 && !found; a += 7.5) {
        const double x = r * std::cos(a * M_PI / 180.0), z = r * std::sin(a * M_PI / 180.0);
        auto inside = [&](double px, double pz) {
          return !w.is_ocean(px, pz) && vo::terrain::region_id(w.region_at(px, pz)) == std::string_view(id);
        };
        if (!inside(x, z)) continue;
        bool deep = true;
        for (double dx = -40; dx <= 40 && deep; dx += 20)
          for (double dz = -40; dz <= 40 && deep; dz += 20) deep = inside(x + dx, z + dz);
        if (!deep) continue;
        std::printf("%s %.0f %.0f\n", id, x, z);
        found = true;
      }
    if (!found) std::printf("%s 0 0\n", id);
  }
  return 0;
}

int crop(const char* in, const char* out, int x, int y, int cw, int ch) {
  std::string err;
  vo::render::Image src = vo::render::Image::load(in, &err);
  if (src.empty()) {
    std::fprintf(stderr, "%s: %s\n", in, err.c_str());
    return 1;
  }
  vo::render::Image dst(cw, ch, {0, 0, 0, 255});
  for (int j = 0; j < ch; ++j)
    for (int i = 0; i < cw; ++i)
      if (x + i >= 0 && y + j >= 0 && x + i < src.width && y + j < src.height) dst.set_pixel(i, j, src.pixel(x + i, y + j));
  if (!dst.save_png(out, &err)) {
    std::fprintf(stderr, "%s: %s\n", out, err.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "spots") return spots();
  if (mode == "crop" && argc == 8)
    return crop(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]));
  std::fprintf(stderr, "uso: frontart spots | frontart crop ENTRADA SAIDA X Y L A\n");
  return 2;
}
