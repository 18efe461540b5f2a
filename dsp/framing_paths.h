// Vector packing and unpacking of a full block, bit-identical to the plain
// loops of framing.cpp. SSE2 is on every x86-64 processor, so both vector
// paths use these; only where cpu_can_run(CpuPath::sse2).
#pragma once

// xfer_buf[k] -> work_buf[2k], xfer_buf[2048 + k] -> work_buf[2k + 1].
void pack_block_sse2();

// to_sample(work_buf[2k]) -> xfer_buf[k], to_sample(work_buf[2k + 1]) ->
// xfer_buf[2048 + k].
void unpack_block_sse2();
