#!/usr/bin/env bash
# Draws the pictures of resources/Pictures (main.cpp) and the main menu's item
# pictures of resources/Menu (menu.cpp) again. The pictures are committed, so the
# build never needs this.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for tool in main menu; do
  g++ -std=c++20 -O1 -fPIC "tools/pictures/$tool.cpp" -o "$out/$tool" $(pkg-config --cflags --libs Qt6Gui)
done
QT_QPA_PLATFORM=offscreen "$out/main" resources/Pictures
QT_QPA_PLATFORM=offscreen "$out/menu" resources/Menu
