#!/bin/bash
# Runtime backup of the demo release: the accounts and the configuration
# files go into backups/runtime-<date>.tar.gz beside the release's folders.
# Run from the folder above scripts/, as the docker page does.
set -euo pipefail
cd "$(dirname "$0")/.."
stamp=$(date +%Y%m%d-%H%M%S)
mkdir -p backups
out="backups/runtime-$stamp.tar.gz"
items=()
[ -d DataServer/account ] && items+=(DataServer/account)
for f in DataServer/*.txt DataServer/*.ini GameServer/*.txt GameServer/*.ini QEL_Docker/docker-compose.yml; do
  [ -f "$f" ] && items+=("$f")
done
if [ ${#items[@]} -eq 0 ]; then
  echo "Nada para copiar em $(pwd)" >&2
  exit 1
fi
echo "Copiando ${#items[@]} itens de $(pwd)"
tar -czf "$out" "${items[@]}"
accounts=$(find DataServer/account -name Account.bin 2>/dev/null | wc -l)
echo "Backup criado: $out ($(du -h "$out" | cut -f1), $accounts contas)"
