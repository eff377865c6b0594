// A sequencer in memory: ports that tests add and remove, clients that
// subscribe to them, and for every input subscription a device thread that
// delivers the bytes the test plays, as a real port's reader thread would.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/midi/seq_backend.hpp"

namespace quorvexia::runtime::testing {

class FakeSeq : public SeqBackend, public std::enable_shared_from_this<FakeSeq> {
 public:
  struct Sent {
    std::string port;  // the device port's full name
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const Sent&, const Sent&) = default;
  };

  // A MIDI device port that can be read and written.
  static SeqPortInfo device(std::string client, std::string port, int client_id, int port_id = 0) {
    return SeqPortInfo{std::move(client),   std::move(port),
                       client_id,           port_id,
                       kSeqTypeMidiGeneric, kSeqCapRead | kSeqCapSubsRead | kSeqCapWrite | kSeqCapSubsWrite};
  }

  void add(SeqPortInfo info) {
    std::lock_guard lock(mutex_);
    ports_.push_back(std::move(info));
  }
  void remove(const std::string& name) {
    std::lock_guard lock(mutex_);
    std::erase_if(ports_, [&](const SeqPortInfo& p) { return seq_port_name(p) == name; });
  }
  void fail_clients(bool fail) {
    std::lock_guard lock(mutex_);
    fail_ = fail;
  }

  // Plays one message on a device port: every listening client's device
  // thread delivers it.
  void play(const std::string& port, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    for (Listener* l : listeners_)
      if (l->port == port) l->push(bytes);
  }
  // Waits until every played message went through its callback.
  void settle() {
    std::vector<Listener*> all;
    {
      std::lock_guard lock(mutex_);
      all = listeners_;
    }
    for (Listener* l : all) l->wait_idle();
  }
  std::size_t listeners(const std::string& port) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                                  [&](const Listener* l) { return l->port == port; }));
  }
  std::vector<Sent> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  void clear_sent() {
    std::lock_guard lock(mutex_);
    sent_.clear();
  }
  std::size_t clients_opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }

  std::expected<std::unique_ptr<SeqClient>, std::string> open_client(std::string_view) override {
    std::lock_guard lock(mutex_);
    if (fail_) return std::unexpected(std::string("No such file or directory"));
    ++opened_;
    return std::make_unique<Client>(shared_from_this());
  }

 private:
  struct Listener {
    std::string port;
    SeqMessageCallback callback;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::vector<std::uint8_t>> queue;
    bool busy = false;
    bool stop = false;
    std::jthread thread;

    void push(std::vector<std::uint8_t> bytes) {
      std::lock_guard lock(mutex);
      queue.push_back(std::move(bytes));
      cv.notify_all();
    }
    void wait_idle() {
      std::unique_lock lock(mutex);
      cv.wait(lock, [&] { return queue.empty() && !busy; });
    }
    void run() {
      std::unique_lock lock(mutex);
      for (;;) {
        cv.wait(lock, [&] { return stop || !queue.empty(); });
        if (stop) return;
        auto bytes = std::move(queue.front());
        queue.pop_front();
        busy = true;
        lock.unlock();
        callback(bytes);
        lock.lock();
        busy = false;
        cv.notify_all();
      }
    }
  };

  class Client final : public SeqClient {
   public:
    explicit Client(std::shared_ptr<FakeSeq> seq) : seq_(std::move(seq)) {}
    ~Client() override {
      if (!listener_) return;
      {
        std::lock_guard lock(seq_->mutex_);
        std::erase(seq_->listeners_, listener_.get());
      }
      {
        std::lock_guard lock(listener_->mutex);
        listener_->stop = true;
        listener_->cv.notify_all();
      }
      listener_->thread.join();
    }
    std::vector<SeqPortInfo> ports() override {
      std::lock_guard lock(seq_->mutex_);
      return seq_->ports_;
    }
    std::expected<void, std::string> listen(const SeqPortInfo& from, std::string_view,
                                            SeqMessageCallback on_message) override {
      listener_ = std::make_unique<Listener>();
      listener_->port = seq_port_name(from);
      listener_->callback = std::move(on_message);
      listener_->thread = std::jthread([l = listener_.get()] { l->run(); });
      std::lock_guard lock(seq_->mutex_);
      seq_->listeners_.push_back(listener_.get());
      return {};
    }
    std::expected<void, std::string> connect_to(const SeqPortInfo& to, std::string_view) override {
      destination_ = seq_port_name(to);
      return {};
    }
    bool send(std::span<const std::uint8_t> message) override {
      std::lock_guard lock(seq_->mutex_);
      seq_->sent_.push_back({destination_, {message.begin(), message.end()}});
      return true;
    }

   private:
    std::shared_ptr<FakeSeq> seq_;
    std::unique_ptr<Listener> listener_;
    std::string destination_;
  };

  mutable std::mutex mutex_;
  std::vector<SeqPortInfo> ports_;
  std::vector<Listener*> listeners_;
  std::vector<Sent> sent_;
  std::size_t opened_ = 0;
  bool fail_ = false;
};

}  // namespace quorvexia::runtime::testing
