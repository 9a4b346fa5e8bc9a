-- Run by ardour7-lua for scripts/measure-idle.sh: a session on Ardour's Dummy backend (48 kHz,
-- 256 frames) with COUNT stereo tracks, each holding one instance of PLUGIN_URI (none when it is
-- empty), the transport stopped and no plug-in window open. Prints "READY" once every instance
-- runs, then idles until the file STOP_FILE exists, while the script measures the process.
--
-- Environment: PLUGIN_URI (may be empty), COUNT, SESSION_DIR, STOP_FILE.
-- Output lines: "READY <instances>", or "ERROR ...".

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if backend:isnil () then print ("ERROR no Dummy backend") return end
backend:set_buffer_size (256)

local uri = os.getenv ("PLUGIN_URI") or ""
local count = tonumber (os.getenv ("COUNT") or "1")
local stop = os.getenv ("STOP_FILE")

local s = create_session (os.getenv ("SESSION_DIR"), "idle", 48000)
if not s then print ("ERROR session") return end

local instances = 0
local tracks = Session:new_audio_track (2, 2, nil, count, "Idle", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
for track in tracks:iter () do
	if uri ~= "" then
		local proc = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
		if proc:isnil () then print ("ERROR plug-in " .. uri .. " not found") close_session () return end
		track:add_processor_by_index (proc, 0, nil, true)
		instances = instances + 1
		proc = nil
	end
end
tracks = nil

-- A few cycles for every instance to have run before the measurement starts.
ARDOUR.LuaAPI.usleep (500000)
print ("READY " .. instances)
io.stdout:flush ()

local function exists (path)
	local f = io.open (path, "r")
	if f then f:close () return true end
	return false
end
-- The same polling in every session measured, with or without plug-ins.
while not exists (stop) do
	ARDOUR.LuaAPI.usleep (250000)
end
close_session ()
