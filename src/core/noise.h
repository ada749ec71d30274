// Seeded 2D smooth simplex gradient noise with a fractal sum; values in [-1, 1].
#pragma once
#include <cstddef>
#include <cstdint>

namespace vo {

class Noise2 {
 public:
  struct Params {
    double frequency = 0.01;
    int octaves = 5;
    double lacunarity = 2.0;
    double gain = 0.5;
  };
  Noise2() : Noise2(0) {}
  explicit Noise2(int64_t seed) : Noise2(seed, Params()) {}
  Noise2(int64_t seed, Params p);
  void set_seed(int64_t seed);
  int64_t seed() const { return seed_; }
  Params& params() { return p_; }
  const Params& params() const { return p_; }

  // One octave at the raw coordinates (no frequency applied), in [-1, 1].
  double simplex(double x, double y) const;
  // Fractal sum at (x, y) * frequency, normalised by the sum of amplitudes, in [-1, 1].
  double fbm(double x, double y) const;
  double get(double x, double y) const { return fbm(x, y); }
  // fbm at n points (xs[k], ys[k]) into out[k], with the same bits as fbm() point by point;
  // several times quicker per point for rows and grids of samples.
  void fbm_many(const double* xs, const double* ys, double* out, size_t n) const;
  // The same fractal sum one octave at a time, without vector instructions; fbm gives the same
  // bits on every CPU (kept for checking the vector path).
  double fbm_reference(double x, double y) const;

 private:
  // Per-octave frequencies, amplitudes and lattice seeds of up to eight octaves, built from the
  // parameters and the seed; fbm uses them while both are unchanged and builds a fresh copy
  // otherwise (the parameters may be changed through params()).
  struct Octaves {
    double f[8], a[8];
    uint32_t s[8];
    double norm = 0.0;   // sum of the amplitudes
    double reach = 0.0;  // largest |frequency|
    int count = 0;       // octaves held; 0 when the vector path cannot take these parameters
    Params p;
    int64_t seed = 0;
  };
  void build_octaves(Octaves& o) const;
  bool octaves_current(const Octaves& o) const;
  // oct_ when it matches the parameters and the seed, else `scratch` filled for them.
  const Octaves& current_octaves(Octaves& scratch) const;
  double simplex_seeded(double x, double y, uint32_t seed) const;
  int64_t seed_ = 0;
  Params p_;
  Octaves oct_;
};

}  // namespace vo
