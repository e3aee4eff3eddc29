#!/usr/bin/env bash
# Installs what building and testing BrindleWick needs on Debian 12, and fetches
# the Dear ImGui 1.90.1 sources into .deps/ (never committed). Idempotent: it
# only installs packages that are missing and only fetches sources once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  g++ cmake make pkg-config ca-certificates xz-utils dpkg-dev
  libglfw3-dev libfreetype-dev libharfbuzz-dev libicu-dev libgl-dev
  libcurl4-openssl-dev nlohmann-json3-dev zlib1g-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev libmd4c-dev libmd4c-html0-dev
  libgl1-mesa-dri xvfb xauth file libx11-dev
  fonts-dejavu-core fonts-symbola fonts-hack
  fonts-noto-core fonts-noto-cjk fonts-wqy-microhei fonts-ipafont-gothic
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

src_list=/etc/apt/sources.list.d/brindlewick-src.sources
imgui_dir="$root/.deps/imgui-1.90.1"

need_update=0
[ ${#missing[@]} -gt 0 ] && need_update=1
if [ ! -f "$imgui_dir/imgui.h" ] && [ ! -f "$src_list" ]; then
  # Source entries copied from the machine's own Debian sources.
  S=/etc/apt/sources.list.d/debian.sources
  U=$(awk '/^URIs:/{print $2; exit}' "$S"); K=$(awk '/^Signed-By:/{print $2; exit}' "$S")
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm trixie\nComponents: main\nSigned-By: %s\n' "$U" "$K" \
    | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  need_update=1
fi
if [ $need_update -eq 1 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f "$imgui_dir/imgui.h" ]; then
  echo "setup: fetching the Dear ImGui 1.90.1 sources"
  tmp=$(mktemp -d); chmod 755 "$tmp"
  (cd "$tmp" && apt-get source --download-only -qq imgui=1.90.1+ds-1 >/dev/null)
  mkdir -p "$root/.deps"
  rm -rf "$imgui_dir.tmp" && mkdir -p "$imgui_dir.tmp"
  tar xf "$tmp"/imgui_1.90.1+ds.orig.tar.xz -C "$imgui_dir.tmp" --strip-components=1
  rm -rf "$imgui_dir" && mv "$imgui_dir.tmp" "$imgui_dir"
  rm -rf "$tmp"
fi
