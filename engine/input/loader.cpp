// Choosing a decoder by extension, reading the file and the size checks that
// run before any pixel memory is taken.
#include "engine/input/loader.hpp"

#include <fmt/format.h>

#include "engine/input/image_decoders.hpp"
#include "engine/input/media_file.hpp"

namespace quorvexia::engine::input {

namespace {

std::string image_ext_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

// Through the media reader: a picture is refused above the media budget
// before it is read, and a FIFO or device is never waited on.
std::expected<std::vector<std::uint8_t>, std::string> read_image_file(const std::string& path) {
  auto bytes = read_media_file(path);
  if (bytes) return std::move(*bytes);
  if (bytes.error().kind == MediaFileError::Kind::TooLarge) return std::unexpected(media_budget_exceeded_message());
  return std::unexpected(bytes.error().system_text);
}

}  // namespace

std::expected<ImageFormat, std::string> image_format_for(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) {
    return std::unexpected(std::string("The image format could not be determined"));
  }
  const std::string ext = image_ext_lower(name.substr(dot + 1));
  if (ext == "png") {
    return ImageFormat::Png;
  }
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") {
    return ImageFormat::Jpeg;
  }
  if (ext == "gif") {
    return ImageFormat::Gif;
  }
  if (ext == "webp") {
    return ImageFormat::WebP;
  }
  if (ext == "bmp" || ext == "dib") {
    return ImageFormat::Bmp;
  }
  return std::unexpected(fmt::format("The file extension \"{}\" names no supported image format", ext));
}

std::expected<void, std::string> check_decoded_size(std::uint64_t width, std::uint64_t height) {
  if (width > kMaxImageSide || height > kMaxImageSide) {
    return std::unexpected(std::string("image larger than 16384 pixels"));
  }
  if (width * height * 4 > kMaxDecodedBytes) {
    return std::unexpected(std::string("decoded image exceeds the 512 MiB memory limit"));
  }
  return {};
}

std::expected<LoadedImage, std::string> load_image(const std::string& path) {
  const auto fail = [&](const std::string& reason) {
    return std::unexpected(fmt::format("Failed to load image '{}': {}", path, reason));
  };
  const auto format = image_format_for(path);
  if (!format) {
    return fail(format.error());
  }
  const auto data = read_image_file(path);
  if (!data) {
    return fail(data.error());
  }
  image_decoders::Decoded decoded;
  switch (*format) {
    case ImageFormat::Png:
      decoded = image_decoders::decode_png(*data);
      break;
    case ImageFormat::Jpeg:
      decoded = image_decoders::decode_jpeg(*data);
      break;
    case ImageFormat::Gif:
      decoded = image_decoders::decode_gif(*data);
      break;
    case ImageFormat::WebP:
      decoded = image_decoders::decode_webp(*data);
      break;
    case ImageFormat::Bmp:
      decoded = image_decoders::decode_bmp(*data);
      break;
  }
  if (!decoded) {
    return fail(decoded.error());
  }
  return std::move(*decoded);
}

namespace image_decoders {

std::expected<std::vector<std::uint8_t>, std::string> allocate_rgba(std::uint64_t width,
                                                                    std::uint64_t height) {
  if (width == 0 || height == 0) {
    return std::unexpected(std::string("image has no pixels"));
  }
  if (auto ok = check_decoded_size(width, height); !ok) {
    return std::unexpected(ok.error());
  }
  return std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 0);
}

}  // namespace image_decoders

}  // namespace quorvexia::engine::input
