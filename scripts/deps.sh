# Debian packages the build and the program need; installed only when missing.
DEBIAN_PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  libsimdjson-dev libspdlog-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpugixml-dev libfreetype-dev fonts-dejavu-core
  libusb-1.0-0-dev libasound2-dev libssl-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev
  libzip-dev
  libimgui-dev libglfw3-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libepoxy-dev libstb-dev
  xvfb xauth
)

install_deps() {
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
