#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game, Starwharf, in a prepared run folder.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./deps/install.sh
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j "$(nproc)"
# The build has already made the game's content there (resource.pak and the
# resource folder, tools/content).
run_dir="$build_dir/run"
mkdir -p "$run_dir"
# The engine's data goes into the run folder itself: the engine registers its
# application folder for abstract paths and runs "Scripts/start" below it.
for entry in data/*; do
  name="$(basename "$entry")"
  [[ "$name" == README.md ]] && continue
  rm -rf "${run_dir:?}/$name"
  cp -R "$entry" "$run_dir/$name"
done
# The files the build makes (water and caustics frames, the wobble and noise
# textures, the underwater sound) go beside them.
rm -rf "${run_dir:?}/generated"
cp -R "$build_dir/data" "$run_dir/generated"
# The game loads libengine.so (and the engine its physics library) from the
# folder it lies in; its data are found from the run folder it starts in.
cd "$run_dir"
exec ../bin/Starwharf
