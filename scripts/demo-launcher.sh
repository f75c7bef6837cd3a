#!/usr/bin/env bash
# The launcher demo (bash scripts/demo.sh launcher): builds qel_launcher,
# generates a demo client folder and a patch folder, serves the patch folder
# with python's http.server on the loopback interface and starts qel_launcher
# with a settings store of its own pointing at both. Every run starts again
# from version 1.0.0, so "JOGAR" always shows an update and then a play.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=OFF
cmake --build build-demo --target qel_launcher qel_demo_launcher

demo="$PWD/build-demo/demo-launcher"
rm -rf "$demo"
./build-demo/tools/qel_demo_launcher "$demo"

python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$demo/patch" > "$demo/http.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^Serving HTTP on .* port \([0-9][0-9]*\).*/\1/p' "$demo/http.log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "O servidor de patch nao iniciou:" >&2
  cat "$demo/http.log" >&2
  exit 1
fi
echo "Servidor de patch em http://127.0.0.1:$port/ (log em $demo/http.log)"

# The demo never touches the user's launcher settings.
export XDG_CONFIG_HOME="$demo/config"
mkdir -p "$XDG_CONFIG_HOME/ZRProject"
# The launcher follows the manager's theme: take the one of the manager demo.
if [ -f "$PWD/build-demo/config/ZRProject/QEL.conf" ]; then
  cp "$PWD/build-demo/config/ZRProject/QEL.conf" "$XDG_CONFIG_HOME/ZRProject/QEL.conf"
fi
cat > "$XDG_CONFIG_HOME/ZRProject/qel_launcher.ini" <<INI
[client]
dir=$demo/client
exe=Qelvarin.exe
useWine=false

[patch]
baseUrl=http://127.0.0.1:$port/
localVersion=1.0.0

[server]
name=ZRProject Demo
ip=127.0.0.1
group=0
channel=1

[links]
website=http://127.0.0.1:$port/news.html
news=http://127.0.0.1:$port/news.html
INI

"$PWD/build-demo/launcher/qel_launcher" "$@"
