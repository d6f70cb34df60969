#!/usr/bin/env bash
# Draws the pictures of resources/Pictures again (see main.cpp). The bitmaps are
# committed, so the build never needs this.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O1 -fPIC tools/pictures/main.cpp -o "$out/pictures" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$out/pictures" resources/Pictures
