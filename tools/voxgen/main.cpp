// voxgen [out_dir]: writes every scenery and monster model into out_dir (default assets/vox/).
#include <cstdio>
#include <filesystem>
#include <string>

#include "shapes.h"

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "assets/vox/";
  // The path is joined by plain concatenation below, so "models" has to become "models/" first;
  // otherwise the goblin would land in "modelsgoblin.vox" beside the directory.
  if (!out.empty() && out.back() != '/') out += '/';
  int written = 0;
  std::vector<voxgen::ModelDef> defs = voxgen::all_models();
  for (auto& d : voxgen::monster_models()) defs.push_back(std::move(d));
  for (const auto& def : defs) {
    voxgen::Canvas cv;
    cv.part("");
    def.draw(cv);
    std::string path = out + def.id + ".vox";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string err;
    // The first model that cannot be written ends the run with status 1; the ones written before
    // it stay on disk.
    if (!voxgen::write_canvas(cv, path, &err)) {
      std::fprintf(stderr, "voxgen: %s: %s\n", path.c_str(), err.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("voxgen: %d models in %s\n", written, out.c_str());
  return 0;
}
