// The engine fed in pieces: the samples pushed are gathered in xfer_buf
// until a block is whole, processed there in place, and given back from
// there, so xfer_buf goes through the same states as in a whole run (the
// final piece and a closing segment without click read what it holds).
#include <algorithm>
#include <cstring>

#include "core/engine/engine.h"
#include "core/stages/click_burst.h"

void Engine::start_stream() {
  xfer_buf.fill(0);
  rand_state = FIRST_RAND_STATE;
  stream_ = StreamState{};
}

bool Engine::give_held(std::uint8_t* out, std::size_t out_len, StreamStep& step) {
  const std::size_t give =
      std::min(stream_.out_end - stream_.out_next, out_len - step.out_done);
  if (give > 0) {
    std::memcpy(out + step.out_done, xfer_buf.data() + stream_.out_next, give);
    stream_.out_next += give;
    step.out_done += give;
  }
  return stream_.out_next == stream_.out_end;
}

StreamStep Engine::stream(const std::uint8_t* in, std::size_t in_len, std::uint8_t* out,
                          std::size_t out_len) {
  StreamStep step;
  while (give_held(out, out_len, step)) {
    switch (stream_.phase) {
      case StreamPhase::opening:
        make_burst(xfer_buf, settings.click, rand_state);
        hold(BURST_BYTES);
        stream_.phase = StreamPhase::taking;
        break;
      case StreamPhase::taking: {
        if (in == nullptr) {
          stream_.phase = StreamPhase::final_piece;
          break;
        }
        const std::size_t left = in_len - step.in_used;
        if (left == 0) return step;
        const std::uint8_t* from = in + step.in_used;
        if (stream_.fill == 0 && left >= BLOCK_BYTES) {
          // A whole block in the caller's samples goes through from there.
          process_block(from, xfer_buf.data());
          step.in_used += BLOCK_BYTES;
          hold(BLOCK_BYTES);
          break;
        }
        const std::size_t take = std::min(left, BLOCK_BYTES - stream_.fill);
        std::memcpy(xfer_buf.data() + stream_.fill, from, take);
        stream_.fill += take;
        step.in_used += take;
        if (stream_.fill == BLOCK_BYTES) {
          process_block(xfer_buf.data(), xfer_buf.data());
          stream_.fill = 0;
          hold(BLOCK_BYTES);
        }
        break;
      }
      case StreamPhase::final_piece:
        if (stream_.fill > 0) {
          process_final_piece(stream_.fill);
          hold(stream_.fill);
          stream_.fill = 0;
        }
        stream_.phase = StreamPhase::closing;
        break;
      case StreamPhase::closing:
        make_burst(xfer_buf, settings.click, rand_state);
        hold(BURST_BYTES);
        stream_.phase = StreamPhase::ended;
        break;
      case StreamPhase::ended:
        return step;
    }
  }
  return step;
}
