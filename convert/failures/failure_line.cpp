// Quoting of file names and the form of failure lines.
#include "convert/failures/failure_line.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "convert/failures/failures.h"

namespace linejoin {

namespace {

// The length of the UTF-8 sequence at the front of `text`, 0 when it is not one.
std::size_t Utf8Length(std::string_view text, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return 0;
    }
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// Characters a terminal acts on instead of showing: C0 and C1 controls, DEL, and the line and
// paragraph separators that would break a message in two.
bool IsUnprintable(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

// Characters after which the shell would not read the name as one plain word.
bool IsShellSpecial(char c, std::size_t position, std::size_t size) {
  switch (c) {
    case '{':
    case '}':
      return size == 1;
    case '#':
    case '~':
      return position == 0;
    case ' ':
    case '!':
    case '"':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case '\\':
    case '^':
    case '`':
    case '|':
    case ':':  // a colon would blur "name: message"
      return true;
    default:
      return false;
  }
}

void AppendEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\v':
      out += "\\v";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default: {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      out += octal;
    }
  }
}

// The failure's message as the command line says it: the line names the file already, so the
// window's "Cannot open file NAME" loses its name.
std::string CommandLineMessage(const Exception& failure) {
  if (dynamic_cast<const EFOpenError*>(&failure) != nullptr) {
    return "Cannot open file";
  }
  return failure.Message();
}

}  // namespace

std::string QuoteName(std::string_view name) {
  bool quote = name.empty();
  bool unprintable = false;
  bool singleQuote = false;
  bool doubleQuoteUnsafe = false;
  for (std::size_t i = 0; i < name.size();) {
    char32_t code = 0;
    const std::size_t length = Utf8Length(name.substr(i), code);
    if (length == 0 || IsUnprintable(code)) {
      unprintable = true;
      i += length == 0 ? 1 : length;
      continue;
    }
    if (length == 1) {
      quote = quote || IsShellSpecial(name[i], i, name.size());
      singleQuote = singleQuote || name[i] == '\'';
      doubleQuoteUnsafe = doubleQuoteUnsafe || std::strchr("\"$`\\!", name[i]) != nullptr;
    }
    i += length;
  }
  if (!quote && !unprintable) {
    return std::string(name);
  }
  if (singleQuote && !unprintable && !doubleQuoteUnsafe) {
    std::string out(1, '"');
    out.append(name);
    out += '"';
    return out;
  }
  // Printable runs in '...', each run of unprintable bytes in $'...' between them.
  std::string out = "'";
  bool open = true;
  for (std::size_t i = 0; i < name.size();) {
    char32_t code = 0;
    std::size_t length = Utf8Length(name.substr(i), code);
    if (length == 0 || IsUnprintable(code)) {
      if (open) {
        out += '\'';
        open = false;
      }
      out += "$'";
      while (i < name.size()) {
        length = Utf8Length(name.substr(i), code);
        if (length != 0 && !IsUnprintable(code)) {
          break;
        }
        const std::size_t end = i + (length == 0 ? 1 : length);
        for (; i < end; ++i) {
          AppendEscape(out, static_cast<unsigned char>(name[i]));
        }
      }
      out += '\'';
      continue;
    }
    if (!open) {
      out += '\'';
      open = true;
    }
    if (name[i] == '\'') {
      out += "'\\''";
    } else {
      out.append(name.substr(i, length));
    }
    i += length;
  }
  if (open) {
    out += '\'';
  }
  return out;
}

std::string MessageName(std::string_view name, bool isOutput) {
  if (name == "-") {
    return isOutput ? "standard output" : "standard input";
  }
  return QuoteName(name);
}

std::string FailureText(const std::exception& failure, std::string_view input,
                        std::string_view output) {
  std::string message = failure.what();
  std::string name;
  int systemError = 0;
  if (const auto* known = dynamic_cast<const Exception*>(&failure)) {
    const bool writing = dynamic_cast<const EInOutError*>(known) != nullptr;
    const std::string_view fallback = writing ? output : input;
    const std::string_view file =
        known->FileName().empty() ? fallback : std::string_view(known->FileName());
    if (!file.empty()) {
      name = MessageName(file, writing && file == output);
      message = CommandLineMessage(*known);
    }
    systemError = known->SystemError();
  } else if (!input.empty()) {
    name = MessageName(input, false);  // a failure not of ours still belongs to the file it hit
  }
  for (char& c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = '?';
    }
  }
  std::string line;
  if (!name.empty()) {
    line += name + ": ";
  }
  line += message;
  // The system's reason, unless it is the message again ("Too many open files").
  if (const std::string reason = systemError != 0 ? std::strerror(systemError) : "";
      !reason.empty() && reason != message) {
    line += " (" + reason + ")";
  }
  line += '.';
  return line;
}

}  // namespace linejoin
