#!/usr/bin/env bash
# Installs what is missing, builds Korvane and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF
cmake --build "$root/build" -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Korvane est construit dans $root/build, mais aucun écran graphique n'est disponible (DISPLAY n'est pas défini)." >&2
  echo "Lancez-le depuis une session graphique, ou sous un écran virtuel : xvfb-run -a $root/build/Korvane" >&2
  exit 1
fi
exec "$root/build/Korvane"
