#!/usr/bin/env bash
# Installs what building and testing BrindleWick needs on Debian 12, and fetches
# the Dear ImGui 1.90.1 sources into .deps/ (never committed). Idempotent: it
# only installs packages that are missing and only fetches sources once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  g++ cmake make pkg-config ca-certificates xz-utils dpkg-dev
  libglfw3-dev libfreetype-dev libharfbuzz-dev libicu-dev libgl-dev
  libcurl4-openssl-dev libssl-dev openssl nlohmann-json3-dev zlib1g-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev libmd4c-dev libmd4c-html0-dev
  libyaml-cpp-dev  # reads front matter other tools wrote; the tests read the written one back with it
  python3-yaml  # and with PyYAML
  unicode-data  # Unicode's own bidi and line-break test data for the conformance tests
  libgl1-mesa-dri xvfb xauth file libx11-dev xdotool
  curl  # the tests' fake browsers fetch the print page with it
  chromium poppler-utils cups-daemon cups-client
  fonts-dejavu-core fonts-symbola fonts-hack
  fonts-noto-core fonts-noto-cjk fonts-wqy-microhei fonts-ipafont-gothic
)

# A fresh machine may have no sudo; there the script runs as root.
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: run this as root, or install sudo" >&2
    exit 1
  fi
  as_root=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

src_list=/etc/apt/sources.list.d/brindlewick-src.sources
imgui_dir="$root/.deps/imgui-1.90.1"
imgui_upstream=1.90.1+ds

# The first Debian archive address and its keyring, from the machine's own
# sources: deb822 "debian.sources" (containers, new installs) or the one-line
# "sources.list" (older installs).
archive_uri="" archive_key=""
find_archive() {
  local s=/etc/apt/sources.list.d/debian.sources l=/etc/apt/sources.list
  if [ -f "$s" ]; then
    archive_uri=$(awk '/^URIs:/{print $2; exit}' "$s")
    archive_key=$(awk '/^Signed-By:/{print $2; exit}' "$s")
  fi
  if [ -z "$archive_uri" ] && [ -f "$l" ]; then
    # deb [opt=val ...] URI suite components
    read -r archive_uri archive_key < <(awk '
      $1 == "deb" {
        key = ""; i = 2
        if ($i ~ /^\[/) {
          for (; i <= NF; i++) {
            if ($i ~ /signed-by=/) { key = $i; sub(/.*signed-by=/, "", key); sub(/\]$/, "", key) }
            if ($i ~ /\]$/) { i++; break }
          }
        }
        if ($i ~ /^cdrom:/) next
        print $i, key; exit
      }' "$l") || true
  fi
  if [ -z "$archive_key" ] && [ -f /usr/share/keyrings/debian-archive-keyring.gpg ]; then
    archive_key=/usr/share/keyrings/debian-archive-keyring.gpg
  fi
}

need_imgui=0
[ -f "$imgui_dir/imgui.h" ] || need_imgui=1

if [ $need_imgui -eq 1 ] && [ ! -f "$src_list" ]; then
  # ImGui 1.90.1 is packaged in trixie; bookworm has only 1.86.
  find_archive
  if [ -z "$archive_uri" ]; then
    echo "setup: no Debian archive found in /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list" >&2
    exit 1
  fi
  {
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm trixie\nComponents: main\n' "$archive_uri"
    [ -n "$archive_key" ] && printf 'Signed-By: %s\n' "$archive_key"
  } | "${as_root[@]}" tee "$src_list" >/dev/null
fi

# The source lists are read once per fetch, so a fetch always starts from a
# fresh index (an interrupted earlier run may have left none).
if [ ${#missing[@]} -gt 0 ] || [ $need_imgui -eq 1 ]; then
  "${as_root[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ $need_imgui -eq 1 ]; then
  echo "setup: fetching the Dear ImGui 1.90.1 sources"
  # Any Debian revision of the same upstream release carries the same tarball.
  version=$(apt-cache showsrc imgui 2>/dev/null |
            awk -v want="Version: $imgui_upstream-" 'index($0, want) == 1 {print $2}' | sort -V | tail -n 1)
  if [ -z "$version" ]; then
    echo "setup: the imgui $imgui_upstream source package is not in the source lists ($src_list)" >&2
    exit 1
  fi
  tmp=$(mktemp -d); chmod 755 "$tmp"
  # As root, apt downloads as its own unprivileged user, which must own the folder.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$tmp"; fi
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && apt-get source --download-only -qq "imgui=$version" >/dev/null)
  mkdir -p "$root/.deps"
  rm -rf "$imgui_dir.tmp" && mkdir -p "$imgui_dir.tmp"
  tar xf "$tmp/imgui_$imgui_upstream.orig.tar.xz" -C "$imgui_dir.tmp" --strip-components=1
  rm -rf "$imgui_dir" && mv "$imgui_dir.tmp" "$imgui_dir"
fi
