#!/usr/bin/env bash
# Installs what is missing, builds, generates a demo release and starts
# qel_manager on it with a settings store of its own under the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

# --- launcher demo: "bash scripts/demo.sh launcher [args...]" ---------------
if [ "${1:-}" = launcher ]; then
  shift
  exec bash scripts/demo-launcher.sh "$@"
fi
# ---------------------------------------------------------------------------

bash scripts/deps.sh
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=OFF
cmake --build build-demo --target qel_manager qel_demo_release

demo="$PWD/build-demo/demo-release"
if [ ! -d "$demo/DataServer" ]; then
  ./build-demo/tools/qel_demo_release "$demo"
fi

# The demo never touches the user's stored paths.
export XDG_CONFIG_HOME="$PWD/build-demo/config"
mkdir -p "$XDG_CONFIG_HOME"
cd "$demo"
exec "$OLDPWD/build-demo/app/qel_manager" "$@"
