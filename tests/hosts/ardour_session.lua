-- Run by ardour7-lua (Ardour's headless Lua session tool) for scripts/check-lv2-hosts.sh.
-- Creates a session with one stereo track holding the plug-in (MODE=new) or loads one
-- (MODE=load), prints every host control of the plug-in as Ardour's mixer would show it, sets
-- the values named in SET_PLAIN / SET_NORMAL when asked, and saves (SAVE=1).
--
-- Environment: PLUGIN_URI, SESSION_DIR, SESSION_NAME, MODE, PARAM_NAMES (the parameters' names
-- joined by '|', product order), SET_PLAIN and SET_NORMAL (values in that order, joined by ' ':
-- the plain value is set on a control whose range is the parameter's plain range, the 0..1 value
-- on a control whose range is 0..1 while the parameter's is not), PLAIN_MAX (each parameter's
-- plain maximum, same order), AUTO_TOUCH (a parameter name whose control is put in Touch
-- automation mode), PLAY_PARAM (a parameter name whose recorded automation is played: below),
-- PRESET_SAVE (a user preset of that name saved from the plug-in's settings, as Ardour's "Save
-- Preset" does: into $HOME/.lv2), PRESET_LOAD (the user preset of that name found among the
-- plug-in's presets and loaded before the controls are printed), SAVE.
--
-- Output lines: "PRESET saved|loaded <label> <uri>", "CTRL <kind> <id>|<label>|<value>|<lower>|<upper>|<toggled>|<enum>" and
-- "SCALE <label>|<point label>=<value>;...". With PLAY_PARAM: "PLAY <sample> <host value>
-- <lane value> <lane value a process cycle before>" while the transport rolls over the lane in
-- Play mode, then "HELD <sample> <host value> <lane value a process cycle before> <and after>"
-- with the transport stopped in the middle of the recorded stretch
-- (the session saved there holds the plug-in's value). Ardour's own log lines are left as they are.

local function split (s, sep)
	local out = {}
	if s == nil or s == "" then return out end
	for item in string.gmatch (s, "([^" .. sep .. "]+)") do out[#out + 1] = item end
	return out
end

local uri = os.getenv ("PLUGIN_URI")
local dir = os.getenv ("SESSION_DIR")
local name = os.getenv ("SESSION_NAME")
local mode = os.getenv ("MODE") or "new"
local names = split (os.getenv ("PARAM_NAMES"), "|")
local set_plain = split (os.getenv ("SET_PLAIN"), " ")
local set_normal = split (os.getenv ("SET_NORMAL"), " ")
local plain_max = split (os.getenv ("PLAIN_MAX"), " ")
local auto_touch = os.getenv ("AUTO_TOUCH") or ""

local s
if mode == "new" then
	s = create_session (dir, name, 48000)
else
	s = load_session (dir, name)
end
if not s then print ("ERROR session " .. mode .. " failed") return end

local insert = nil
if mode == "new" then
	local tl = Session:new_audio_track (2, 2, nil, 1, "Fenwa track", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local proc = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
	if proc:isnil () then print ("ERROR plug-in " .. uri .. " not found") close_session () return end
	tl:front ():add_processor_by_index (proc, 0, nil, true)
	insert = proc:to_insert ()
else
	for r in Session:get_routes ():iter () do
		local i = 0
		while true do
			local proc = r:nth_plugin (i)
			if proc:isnil () then break end
			local pi = proc:to_insert ()
			if pi:plugin (0):unique_id () == uri then insert = pi end
			i = i + 1
		end
	end
	if insert == nil then print ("ERROR no " .. uri .. " in the session") close_session () return end
end

-- Let the engine run a few cycles so that the plug-in has seen its ports and any state.
ARDOUR.LuaAPI.usleep (300000)

-- The controls a mixer strip would show: the plug-in's input control ports, and the
-- properties Ardour offers as controls (PluginPropertyAutomation, numbered 8 in Ardour 7).
local function controls ()
	local list = {}
	local plug = insert:plugin (0)
	for i = 0, plug:parameter_count () - 1 do
		if plug:parameter_is_input (i) and plug:parameter_is_control (i) then
			local ac = insert:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i), false)
			if not ac:isnil () then list[#list + 1] = { kind = "port", id = i, ac = ac } end
		end
	end
	for i = 1, 2000 do
		local ac = insert:to_automatable ():automation_control (Evoral.Parameter (8, 0, i), false)
		if not ac:isnil () then list[#list + 1] = { kind = "property", id = i, ac = ac } end
	end
	return list
end

local function control_named (list, wanted)
	for _, c in ipairs (list) do
		if c.ac:desc ().label == wanted then return c end
	end
	return nil
end

local list = controls ()

for i, pname in ipairs (names) do
	local c = control_named (list, pname)
	if c and (set_plain[i] ~= nil) then
		local d = c.ac:desc ()
		local value = tonumber (set_plain[i])
		if math.abs (d.upper - tonumber (plain_max[i])) > 1e-6 and math.abs (d.upper - 1) < 1e-6 then
			value = tonumber (set_normal[i])
		end
		c.ac:set_value (value, PBD.GroupControlDisposition.NoGroup)
	end
	if c and pname == auto_touch then
		c.ac:set_automation_state (ARDOUR.AutoState.Touch)
	end
end
if #set_plain > 0 then ARDOUR.LuaAPI.usleep (300000) end

local preset_save = os.getenv ("PRESET_SAVE") or ""
if preset_save ~= "" then
	local record = insert:plugin (0):save_preset (preset_save)
	if record.uri == "" then print ("ERROR preset " .. preset_save .. " not saved") close_session () return end
	print ("PRESET saved " .. preset_save .. " " .. record.uri)
end
-- A new session finds a user preset only where its LV2_PATH reaches the folder it was saved in.
local preset_load = os.getenv ("PRESET_LOAD") or ""
if preset_load ~= "" then
	local plug = insert:plugin (0)
	local record = plug:preset_by_label (preset_load)
	if record == nil then print ("ERROR no preset " .. preset_load .. " among the plug-in's presets") close_session () return end
	if not plug:load_preset (record) then print ("ERROR preset " .. preset_load .. " did not load") close_session () return end
	print ("PRESET loaded " .. preset_load .. " " .. record.uri)
	ARDOUR.LuaAPI.usleep (300000)
end

for _, c in ipairs (list) do
	local d = c.ac:desc ()
	print (string.format ("CTRL %s %d|%s|%.9g|%.9g|%.9g|%s|%s", c.kind, c.id, d.label, c.ac:get_value (), d.lower, d.upper,
		tostring (d.toggled), tostring (d.enumeration)))
	-- A port's value names, as the plug-in's descriptor gives them to Ardour's controls (the
	-- control's own descriptor is const, which desc_scale_points does not take).
	if c.kind == "port" then
		local _, args = insert:plugin (0):get_parameter_descriptor (c.id, ARDOUR.ParameterDescriptor ())
		local points = {}
		for k, v in pairs (ARDOUR.LuaAPI.desc_scale_points (args[2])) do points[#points + 1] = k .. "=" .. tostring (v) end
		table.sort (points)
		if #points > 0 then print ("SCALE " .. d.label .. "|" .. table.concat (points, ";")) end
	end
end

-- The lane recorded for PLAY_PARAM played back: the transport rolls from just before its first
-- change to just after its last, the host's value sampled against the lane's; then it stops
-- in the middle of that stretch.
local play_param = os.getenv ("PLAY_PARAM") or ""
if play_param ~= "" then
	local c = control_named (list, play_param)
	if c == nil then print ("ERROR no control " .. play_param) close_session () return end
	local al = c.ac:alist ()
	local first, last, previous = nil, nil, nil
	for e in al:events ():iter () do
		local at = e.when:samples ()
		if previous ~= nil and e.value ~= previous and at < 1e12 then
			if first == nil then first = at end
			last = at
		end
		previous = e.value
	end
	if first == nil then print ("ERROR no recorded change on " .. play_param) close_session () return end
	c.ac:set_automation_state (ARDOUR.AutoState.Play)
	local rate = Session:nominal_sample_rate ()
	local start = math.max (0, first - math.floor (rate / 10))
	Session:request_locate (start, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (300000)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	local deadline = os.time () + 30
	while Session:transport_sample () < last + rate / 10 and os.time () < deadline do
		ARDOUR.LuaAPI.usleep (50000)
		local at = Session:transport_sample ()
		-- The lane a process cycle before too: the value read may be the last cycle's.
		print (string.format ("PLAY %d %.9g %.9g %.9g", at, c.ac:get_value (), al:eval (Temporal.timepos_t (at)),
			al:eval (Temporal.timepos_t (math.max (0, at - Session:get_block_size ())))))
	end
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (300000)
	local middle = math.floor ((first + last) / 2)
	Session:request_locate (middle, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (500000)
	local at = Session:transport_sample ()
	local block = Session:get_block_size ()
	print (string.format ("HELD %d %.9g %.9g %.9g", at, c.ac:get_value (), al:eval (Temporal.timepos_t (math.max (0, at - block))),
		al:eval (Temporal.timepos_t (at + block))))
end

if os.getenv ("SAVE") == "1" then
	Session:save_state ("", false, false, false, false, false)
	print ("SAVED " .. dir)
end
close_session ()
