// PNG, JPEG, GIF and WebP decoding through the system's image libraries into
// 8-bit RGBA. The PNG and JPEG libraries report errors by jumping back to a
// recovery point, so everything they may leave half-built lives in one heap
// record that the recovery path can still read and release.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include "engine/input/image_decoders.hpp"

namespace quorvexia::engine::input::image_decoders {

namespace {

LoadedImage shared_image(std::vector<std::uint8_t>&& pixels, std::uint32_t width, std::uint32_t height) {
  return LoadedImage{std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels)), width, height};
}

// ---- PNG ----

struct PngState {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
  std::string error;
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

void png_read_bytes(png_structp png, png_bytep out, std::size_t n) {
  auto* st = static_cast<PngState*>(png_get_io_ptr(png));
  if (n > st->data.size() - st->pos) {
    png_error(png, "unexpected end of PNG data");
  }
  std::memcpy(out, st->data.data() + st->pos, n);
  st->pos += n;
}

void png_fail(png_structp png, png_const_charp message) {
  auto* st = static_cast<PngState*>(png_get_error_ptr(png));
  st->error = message != nullptr ? message : "invalid PNG data";
  std::longjmp(png_jmpbuf(png), 1);
}

void png_ignore_warning(png_structp, png_const_charp) {}

// Returns false with st.error set; the caller owns and destroys the structs.
bool png_decode_into(png_structp png, png_infop info, PngState& st) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_read_fn(png, &st, png_read_bytes);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  auto buffer = allocate_rgba(w, h);
  if (!buffer) {
    st.error = buffer.error();
    return false;
  }
  st.pixels = std::move(*buffer);
  st.width = w;
  st.height = h;
  const int color_type = png_get_color_type(png, info);
  png_set_expand(png);
  if (png_get_bit_depth(png, info) == 16) {
    png_set_scale_16(png);
  }
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) {
    st.error = "unsupported PNG pixel layout";
    return false;
  }
  st.rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) {
    st.rows[y] = st.pixels.data() + static_cast<std::size_t>(y) * w * 4;
  }
  png_read_image(png, st.rows.data());
  return true;
}

// ---- JPEG ----

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpeg_fail(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  cinfo->err->format_message(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void jpeg_ignore_message(j_common_ptr, int) {}

struct JpegState {
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  std::string error;
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

bool jpeg_decode_into(std::span<const std::uint8_t> data, JpegState& st) {
  if (setjmp(st.err.jump)) {
    st.error = st.err.message;
    return false;
  }
  jpeg_mem_src(&st.cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&st.cinfo, TRUE);
  auto buffer = allocate_rgba(st.cinfo.image_width, st.cinfo.image_height);
  if (!buffer) {
    st.error = buffer.error();
    return false;
  }
  st.pixels = std::move(*buffer);
  st.width = st.cinfo.image_width;
  st.height = st.cinfo.image_height;
  st.cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&st.cinfo);
  while (st.cinfo.output_scanline < st.cinfo.output_height) {
    JSAMPROW row = st.pixels.data() + static_cast<std::size_t>(st.cinfo.output_scanline) * st.width * 4;
    jpeg_read_scanlines(&st.cinfo, &row, 1);
  }
  jpeg_finish_decompress(&st.cinfo);
  return true;
}

// ---- GIF ----

struct GifInput {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
};

int gif_read_bytes(GifFileType* gif, GifByteType* out, int n) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), in->data.size() - in->pos);
  std::memcpy(out, in->data.data() + in->pos, take);
  in->pos += take;
  return static_cast<int>(take);
}

std::string gif_error_text(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? std::string(text) : std::string("invalid GIF data");
}

}  // namespace

Decoded decode_png(std::span<const std::uint8_t> data) {
  auto st = std::make_unique<PngState>();
  st->data = data;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, st.get(), png_fail, png_ignore_warning);
  if (png == nullptr) {
    return std::unexpected(std::string("out of memory"));
  }
  png_infop info = png_create_info_struct(png);
  const bool ok = info != nullptr && png_decode_into(png, info, *st);
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  if (!ok) {
    return std::unexpected(st->error.empty() ? std::string("invalid PNG data") : st->error);
  }
  return shared_image(std::move(st->pixels), st->width, st->height);
}

Decoded decode_jpeg(std::span<const std::uint8_t> data) {
  auto st = std::make_unique<JpegState>();
  st->cinfo.err = jpeg_std_error(&st->err.mgr);
  st->err.mgr.error_exit = jpeg_fail;
  st->err.mgr.emit_message = jpeg_ignore_message;
  jpeg_create_decompress(&st->cinfo);
  const bool ok = jpeg_decode_into(data, *st);
  jpeg_destroy_decompress(&st->cinfo);
  if (!ok) {
    return std::unexpected(st->error);
  }
  return shared_image(std::move(st->pixels), st->width, st->height);
}

Decoded decode_gif(std::span<const std::uint8_t> data) {
  GifInput input{data, 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&input, gif_read_bytes, &code);
  if (gif == nullptr) {
    return std::unexpected(gif_error_text(code));
  }
  const auto close = [&] {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  };
  if (DGifSlurp(gif) != GIF_OK) {
    const std::string text = gif_error_text(gif->Error);
    close();
    return std::unexpected(text);
  }
  if (gif->ImageCount < 1) {
    close();
    return std::unexpected(std::string("GIF holds no image"));
  }
  const auto w = static_cast<std::uint32_t>(std::max(gif->SWidth, 0));
  const auto h = static_cast<std::uint32_t>(std::max(gif->SHeight, 0));
  auto buffer = allocate_rgba(w, h);
  if (!buffer) {
    close();
    return std::unexpected(buffer.error());
  }
  std::vector<std::uint8_t> pixels = std::move(*buffer);
  // The first image, placed on a transparent canvas.
  const SavedImage& image = gif->SavedImages[0];
  const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  DGifSavedExtensionToGCB(gif, 0, &gcb);
  const GifImageDesc& d = image.ImageDesc;
  for (int y = 0; y < d.Height; ++y) {
    const long cy = static_cast<long>(d.Top) + y;
    if (cy < 0 || cy >= static_cast<long>(h)) {
      continue;
    }
    for (int x = 0; x < d.Width; ++x) {
      const long cx = static_cast<long>(d.Left) + x;
      if (cx < 0 || cx >= static_cast<long>(w)) {
        continue;
      }
      const int index = image.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
      if (index == gcb.TransparentColor || map == nullptr || index >= map->ColorCount) {
        continue;
      }
      const GifColorType c = map->Colors[index];
      std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(cy) * w + cx) * 4;
      p[0] = c.Red;
      p[1] = c.Green;
      p[2] = c.Blue;
      p[3] = 255;
    }
  }
  close();
  return shared_image(std::move(pixels), w, h);
}

Decoded decode_webp(std::span<const std::uint8_t> data) {
  int w = 0;
  int h = 0;
  if (WebPGetInfo(data.data(), data.size(), &w, &h) == 0) {
    return std::unexpected(std::string("invalid WebP data"));
  }
  auto buffer = allocate_rgba(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
  if (!buffer) {
    return std::unexpected(buffer.error());
  }
  std::vector<std::uint8_t> pixels = std::move(*buffer);
  if (WebPDecodeRGBAInto(data.data(), data.size(), pixels.data(), pixels.size(), w * 4) == nullptr) {
    return std::unexpected(std::string("WebP decoding failed"));
  }
  return shared_image(std::move(pixels), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
}

}  // namespace quorvexia::engine::input::image_decoders
