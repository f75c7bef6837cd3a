#!/usr/bin/env bash
# Installs what is missing, builds, generates a demo release and starts
# qel_manager on it with a settings store of its own under the build folder.
#   bash scripts/demo.sh [--reset] [qel_manager options, e.g. -p config]
# --reset throws the demo release (with whatever the demo changed in it) and
# the demo's settings away and makes them anew. Every other argument goes to
# qel_manager. The release brings stand-ins for the outside programs (the
# client, wine, docker and the backup script); their folder demo-bin goes
# first on the PATH of the demo only, so the demo never drives a real docker.
set -euo pipefail
cd "$(dirname "$0")/.."

# --- launcher demo: "bash scripts/demo.sh launcher [args...]" ---------------
if [ "${1:-}" = launcher ]; then
  shift
  exec bash scripts/demo-launcher.sh "$@"
fi
# ---------------------------------------------------------------------------

reset=0
if [ "${1:-}" = --reset ]; then
  reset=1
  shift
fi

bash scripts/deps.sh
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=OFF
cmake --build build-demo --target qel_manager qel_demo_release

demo="$PWD/build-demo/demo-release"
config="$PWD/build-demo/config"
if [ "$reset" -eq 1 ]; then
  rm -rf "$demo" "$config"
elif [ -d "$demo" ] && [ ! -x "$demo/demo-bin/docker" ]; then
  echo "A Release de demonstracao em $demo e de uma versao anterior, sem os substitutos dos programas externos: gerando de novo."
  rm -rf "$demo"
fi
if [ ! -d "$demo/DataServer" ]; then
  ./build-demo/tools/qel_demo_release "$demo"
fi

# The demo never touches the user's stored paths. A new store names the
# demo's wine, so a Wine installed on the machine is not given the demo's
# client.
if [ ! -f "$config/ZRProject/QEL.conf" ]; then
  mkdir -p "$config/ZRProject"
  wine="$demo/demo-bin/wine"
  wine=${wine//\\/\\\\}
  wine=${wine//\"/\\\"}
  printf '[General]\nwinePath="%s"\n' "$wine" > "$config/ZRProject/QEL.conf"
fi
export XDG_CONFIG_HOME="$config"
export PATH="$demo/demo-bin:$PATH"
cd "$demo"
exec "$OLDPWD/build-demo/app/qel_manager" "$@"
