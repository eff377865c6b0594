# Debian packages the build and the program need; installed only when missing.
DEBIAN_PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  libsimdjson-dev libspdlog-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpugixml-dev libfreetype-dev fonts-dejavu-core fonts-inter fonts-jetbrains-mono
  libusb-1.0-0-dev libasound2-dev libssl-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev
  libzip-dev
  libicu-dev libavahi-client-dev liblo-tools
  libboost-dev curl
  libimgui-dev libglfw3-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libepoxy-dev libstb-dev
  xvfb xauth libxtst-dev libxfixes-dev
)

# npm packages whose files the build embeds, pinned; installed into
# QUORVEXIA_ASSETS_DIR (the CMake variable of the same name reads it).
NPM_ASSETS=(
  "@phosphor-icons/web@2.1.2"
  "@fontsource/instrument-sans@5.3.0"
)
QUORVEXIA_ASSETS_DIR="${QUORVEXIA_ASSETS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvexia/npm}"
export QUORVEXIA_ASSETS_DIR

install_npm_assets() {
  local wanted=()
  for spec in "${NPM_ASSETS[@]}"; do
    local name="${spec%@*}" version="${spec##*@}"
    local manifest="$QUORVEXIA_ASSETS_DIR/node_modules/$name/package.json"
    if ! [ -f "$manifest" ] || ! grep -q "\"version\": \"$version\"" "$manifest"; then
      wanted+=("$spec")
    fi
  done
  ((${#wanted[@]})) || return 0
  # npm drops packages it is not asked for from the folder: ask for all.
  wanted=("${NPM_ASSETS[@]}")
  if ! command -v npm >/dev/null; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq npm
  fi
  mkdir -p "$QUORVEXIA_ASSETS_DIR"
  echo "Installing npm assets: ${wanted[*]}"
  npm install --no-save --no-audit --no-fund --prefix "$QUORVEXIA_ASSETS_DIR" "${wanted[@]}"
}

# The npm peers of the protocol tests, pinned by testing/conformance's lock
# file; installed again when the lock file is newer than the install.
install_conformance_peers() {
  local dir
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/testing/conformance"
  [ -f "$dir/package-lock.json" ] || return 0
  if [ -f "$dir/node_modules/.package-lock.json" ] && ! [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    return 0
  fi
  command -v npm >/dev/null || return 0
  echo "Installing the conformance peers"
  npm ci --no-audit --no-fund --prefix "$dir"
}

install_deps() {
  install_debian_packages
  install_npm_assets
  install_conformance_peers
}

install_debian_packages() {
  local missing=()
  for p in "${DEBIAN_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}
