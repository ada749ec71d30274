# Sourced from the repository's top by play.sh, test.sh and bench.sh: installs what is missing
# and configures the Release build in $BUILD (BUILD_DIR, default build), compiled with $JOBS jobs.
bash scripts/deps.sh
BUILD=${BUILD_DIR:-build}
# At most eight compile jobs: more can run a 23 GB machine out of memory.
JOBS=${JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
