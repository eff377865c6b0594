// Runs a test body inside a network namespace of its own, so broadcast
// discovery can be tested without sending a single datagram on the host's
// networks. A child process enters a new user and network namespace
// (unprivileged), creates a veth pair qv0 (10.77.0.1/24) and qv1
// (10.77.0.2/24), brings both and the loopback up, runs the body and hands
// back its verdict. Where namespaces are unavailable the test is skipped
// with the reason. run_with_peer_namespace also moves qv1 into a second
// namespace, where fake devices answer across the link as on a network.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/veth.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>

namespace quorvexia::dac::testing {

struct NamespaceOutcome {
  bool skipped = false;
  std::string message;  // the skip reason, or the failure text (empty: passed)
};

namespace netns_detail {

inline bool write_file(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// Appends a netlink attribute; returns its start so nested ones can be closed.
inline rtattr* add_attr(nlmsghdr* msg, unsigned short type, const void* data, std::size_t len) {
  auto* attr = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(msg) + NLMSG_ALIGN(msg->nlmsg_len));
  attr->rta_type = type;
  attr->rta_len = static_cast<unsigned short>(RTA_LENGTH(len));
  if (len) std::memcpy(RTA_DATA(attr), data, len);
  msg->nlmsg_len = NLMSG_ALIGN(msg->nlmsg_len) + RTA_ALIGN(attr->rta_len);
  return attr;
}

inline void end_nest(nlmsghdr* msg, rtattr* nest) {
  nest->rta_len = static_cast<unsigned short>(reinterpret_cast<char*>(msg) + msg->nlmsg_len -
                                              reinterpret_cast<char*>(nest));
}

// Sends one request and reads its acknowledgement; the error text, empty when done.
inline std::string netlink_request(int fd, nlmsghdr* msg) {
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(fd, msg, msg->nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
    return std::string("netlink send: ") + std::strerror(errno);
  }
  alignas(nlmsghdr) char reply[1024];
  const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
  const auto* answer = reinterpret_cast<const nlmsghdr*>(reply);
  if (n < 0) return std::string("netlink receive: ") + std::strerror(errno);
  if (answer->nlmsg_type == NLMSG_ERROR) {
    const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(answer));
    if (e->error != 0) return std::strerror(-e->error);
  }
  return {};
}

// Moves link `name` into the network namespace of process `pid`.
inline std::string move_link(const char* name, pid_t pid) {
  const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) return std::string("netlink socket: ") + std::strerror(errno);
  alignas(nlmsghdr) char buffer[256] = {};
  auto* msg = reinterpret_cast<nlmsghdr*>(buffer);
  msg->nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
  msg->nlmsg_type = RTM_NEWLINK;
  msg->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
  auto* info = static_cast<ifinfomsg*>(NLMSG_DATA(msg));
  info->ifi_family = AF_UNSPEC;
  info->ifi_index = static_cast<int>(::if_nametoindex(name));
  const auto target = static_cast<std::uint32_t>(pid);
  add_attr(msg, IFLA_NET_NS_PID, &target, sizeof target);
  std::string error = netlink_request(fd, msg);
  ::close(fd);
  return error.empty() ? error : std::string("moving ") + name + ": " + error;
}

inline std::string create_veth(const char* name, const char* peer) {
  const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) return std::string("netlink socket: ") + std::strerror(errno);
  alignas(nlmsghdr) char buffer[1024] = {};
  auto* msg = reinterpret_cast<nlmsghdr*>(buffer);
  msg->nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
  msg->nlmsg_type = RTM_NEWLINK;
  msg->nlmsg_flags = NLM_F_REQUEST | NLM_F_CREATE | NLM_F_EXCL | NLM_F_ACK;
  add_attr(msg, IFLA_IFNAME, name, std::strlen(name) + 1);
  rtattr* link_info = add_attr(msg, IFLA_LINKINFO, nullptr, 0);
  add_attr(msg, IFLA_INFO_KIND, "veth", 4);
  rtattr* info_data = add_attr(msg, IFLA_INFO_DATA, nullptr, 0);
  rtattr* peer_info = add_attr(msg, VETH_INFO_PEER, nullptr, 0);
  msg->nlmsg_len += sizeof(ifinfomsg);  // the peer's own (empty) link header
  add_attr(msg, IFLA_IFNAME, peer, std::strlen(peer) + 1);
  end_nest(msg, peer_info);
  end_nest(msg, info_data);
  end_nest(msg, link_info);

  std::string error = netlink_request(fd, msg);
  ::close(fd);
  return error.empty() ? error : "creating the veth pair: " + error;
}

inline std::string configure(int fd, const char* name, const char* address, const char* netmask,
                             const char* broadcast) {
  auto set = [&](unsigned long request, const char* text) {
    ifreq req{};
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    auto* in = reinterpret_cast<sockaddr_in*>(&req.ifr_addr);
    in->sin_family = AF_INET;
    inet_pton(AF_INET, text, &in->sin_addr);
    return ::ioctl(fd, request, &req) == 0;
  };
  if (address &&
      !(set(SIOCSIFADDR, address) && set(SIOCSIFNETMASK, netmask) && set(SIOCSIFBRDADDR, broadcast))) {
    return std::string("configuring ") + name + ": " + std::strerror(errno);
  }
  ifreq req{};
  std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
  if (::ioctl(fd, SIOCGIFFLAGS, &req) != 0) return std::string("reading flags of ") + name;
  req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
  if (::ioctl(fd, SIOCSIFFLAGS, &req) != 0)
    return std::string("bringing up ") + name + ": " + std::strerror(errno);
  return {};
}

// In the child: the namespaces and links; an empty text when they are ready.
inline std::string enter(uid_t uid, gid_t gid) {
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
    return std::string("SKIP:unshare: ") + std::strerror(errno);
  write_file("/proc/self/setgroups", "deny");
  if (!write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    return "SKIP:cannot map the user into the namespace";
  }
  if (std::string e = create_veth("qv0", "qv1"); !e.empty()) return "SKIP:" + e;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  std::string e = configure(fd, "lo", nullptr, nullptr, nullptr);
  if (e.empty()) e = configure(fd, "qv0", "10.77.0.1", "255.255.255.0", "10.77.0.255");
  if (e.empty()) e = configure(fd, "qv1", "10.77.0.2", "255.255.255.0", "10.77.0.255");
  ::close(fd);
  return e.empty() ? e : "SKIP:" + e;
}

}  // namespace netns_detail

// Runs `body` in a fresh network namespace; its returned text is the
// failure (empty when it passed). A body that does not finish within
// `limit` is killed and reported.
inline NamespaceOutcome run_in_network_namespace(const std::function<std::string()>& body,
                                                 std::chrono::seconds limit = std::chrono::seconds(120)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {true, "no pipe"};
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  const pid_t child = ::fork();
  if (child < 0) return {true, "fork failed"};
  if (child == 0) {
    ::close(fds[0]);
    std::string verdict = netns_detail::enter(uid, gid);
    if (verdict.empty()) verdict = "DONE:" + body();
    (void)!::write(fds[1], verdict.data(), verdict.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string verdict;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(child, SIGKILL);
      verdict = "DONE:the namespace test did not finish in time";
      break;
    }
    pollfd pfd{fds[0], POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n <= 0) break;
    verdict.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (verdict.rfind("SKIP:", 0) == 0) return {true, verdict.substr(5)};
  if (verdict.rfind("DONE:", 0) == 0) return {false, verdict.substr(5)};
  return {false, "the namespace child ended without a verdict (status " + std::to_string(status) + ")"};
}

}  // namespace quorvexia::dac::testing

namespace quorvexia::dac::testing {

// Collects the failed checks of a namespace body as its verdict text.
struct Verdict {
  std::string text;
  bool check(bool ok, const std::string& what) {
    if (!ok) text += what + "\n";
    return ok;
  }
};

}  // namespace quorvexia::dac::testing

namespace quorvexia::dac::testing {

namespace netns_detail {

// A process in a second network namespace that holds qv1 (10.77.0.2/24),
// so traffic between it and qv0 crosses the veth pair as it would cross a
// network: `setup` starts the peer's devices there, and the process then
// waits to be killed. The error text, empty when the peer is ready; it
// begins with "SKIP:" when the namespace itself could not be made.
inline std::string start_peer(const std::function<std::string()>& setup, pid_t& peer) {
  int down[2], up[2];  // to the peer, from the peer
  if (::pipe2(down, O_CLOEXEC) != 0 || ::pipe2(up, O_CLOEXEC) != 0) return "no pipe";
  peer = ::fork();
  if (peer < 0) return "fork failed";
  if (peer == 0) {
    auto say = [&](const std::string& text) { (void)!::write(up[1], text.data(), text.size()); };
    if (::unshare(CLONE_NEWNET) != 0) {
      say(std::string("SKIP:unshare: ") + std::strerror(errno));
      ::_exit(0);
    }
    say("u");
    char moved = 0;
    if (::read(down[0], &moved, 1) != 1) ::_exit(0);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    std::string e = configure(fd, "lo", nullptr, nullptr, nullptr);
    if (e.empty()) e = configure(fd, "qv1", "10.77.0.2", "255.255.255.0", "10.77.0.255");
    ::close(fd);
    if (!e.empty()) e = "SKIP:" + e;
    if (e.empty()) e = setup();
    say("R" + e);
    ::close(up[1]);
    while (true) ::pause();
  }
  ::close(down[0]);
  ::close(up[1]);
  auto hear = [&] {
    std::string text;
    char chunk[512];
    pollfd pfd{up[0], POLLIN, 0};
    if (::poll(&pfd, 1, 30000) <= 0) return std::string("the peer did not answer");
    const ssize_t n = ::read(up[0], chunk, sizeof chunk);
    if (n > 0) text.assign(chunk, static_cast<std::size_t>(n));
    return text;
  };
  std::string error;
  if (const std::string first = hear(); first != "u") {
    error = first;
  } else if (error = move_link("qv1", peer); !error.empty()) {
    error = "SKIP:" + error;
  } else {
    (void)!::write(down[1], "m", 1);
    const std::string ready = hear();
    if (ready.rfind('R', 0) != 0) {
      error = "the peer did not get ready: " + ready;
    } else {
      error = ready.substr(1);
    }
  }
  ::close(down[1]);
  ::close(up[0]);
  return error;
}

}  // namespace netns_detail

// Runs `body` in a network namespace of its own with qv0 (10.77.0.1/24),
// while `peer_setup` has started devices in a second namespace behind the
// veth pair at 10.77.0.2; both are torn down afterwards. Skipped as
// run_in_network_namespace is, and when the second namespace cannot be made.
inline NamespaceOutcome run_with_peer_namespace(const std::function<std::string()>& peer_setup,
                                                const std::function<std::string()>& body,
                                                std::chrono::seconds limit = std::chrono::seconds(120)) {
  NamespaceOutcome outcome = run_in_network_namespace(
      [&]() -> std::string {
        pid_t peer = -1;
        const std::string error = netns_detail::start_peer(peer_setup, peer);
        std::string verdict = error.empty() ? body() : "PEER:" + error;
        if (peer > 0) {
          ::kill(peer, SIGKILL);
          ::waitpid(peer, nullptr, 0);
        }
        return verdict;
      },
      limit);
  if (!outcome.skipped && outcome.message.rfind("PEER:SKIP:", 0) == 0)
    return {true, outcome.message.substr(10)};
  if (!outcome.skipped && outcome.message.rfind("PEER:", 0) == 0) outcome.message.erase(0, 5);
  return outcome;
}

}  // namespace quorvexia::dac::testing
