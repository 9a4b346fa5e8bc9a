ardour {
	["type"]    = "dsp",
	name        = "Transport Tone",
	category    = "Utility",
	license     = "MIT",
	author      = "Fenwa hosts check",
	description = [[A 440 Hz tone of amplitude 0.25 computed from the transport position, the same in every export]]
}

function dsp_ioconfig ()
	return { [1] = { audio_in = -1, audio_out = -1 } }
end

local rate = 48000

function dsp_init (r)
	rate = r
end

function dsp_run (ins, outs, n_samples)
	local at = Session:transport_sample ()
	local a = {}
	for s = 1, n_samples do
		a[s] = 0.25 * math.sin (2 * math.pi * 440 * (at + s - 1) / rate)
	end
	for c = 1, #outs do
		outs[c]:set_table (a, n_samples)
	end
end
