-- One step of the Ardour check, run by check.sh through Ardour's Lua session
-- tool: arg[1] names the step, arg[2] the session folder.
local step, dir = arg[1], arg[2]
local component = "ABCDEF019182FAEB5A6D626C5476526F"
local watched = { { "Size", 0, 0.23 }, { "Decay", 1, 0.81 }, { "Tone", 2, 0.67 },
                  { "Mix", 3, 0.72 }, { "Room", 9, 0.25 } }

-- Program changes and parameter writes reach the plug-in on the audio thread.
local function settle () ARDOUR.LuaAPI.usleep (300000) end

local function new_track (channels, strict)
  local track = Session:new_audio_track (channels, 2, nil, 1, "t", ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true):front ()
  track:set_strict_io (strict)
  return track
end

local function insert_plugin (track)
  local proc = ARDOUR.LuaAPI.new_plugin (Session, component, ARDOUR.PluginType.VST3, "")
  assert (not proc:isnil (), "the plug-in is not in Ardour's scan cache")
  track:add_processor_by_index (proc, 0, nil, true)
  return proc
end

local function print_values (proc, heading)
  local line = heading
  for _, w in ipairs (watched) do
    line = line .. string.format (" %s=%.3f", w[1], ARDOUR.LuaAPI.get_processor_param (proc, w[2]))
  end
  print (line)
end

-- The program as Ardour shows it: Ardour 7 keeps the plug-in's program
-- parameter to itself and shows the preset it last loaded.
local function print_program (proc, heading)
  local preset = proc:to_insert ():plugin (0):last_preset ()
  print (string.format ("%s program shown: %s", heading, preset.valid and preset.label or "(none)"))
end

AudioEngine:set_backend ("None (Dummy)", "", "")

if step == "edit" then
  assert (create_session (dir, "check", 48000))
  local proc = insert_plugin (new_track (2, true))
  -- A user picks a program once the plug-in plays, not in the same instant.
  settle ()
  local plug = proc:to_insert ():plugin (0)
  assert (plug:load_preset (plug:preset_by_label ("05 DINER")))
  settle ()
  print_values (proc, "after 05 DINER:")
  for _, w in ipairs (watched) do
    ARDOUR.LuaAPI.set_processor_param (proc, w[2], w[3])
  end
  settle ()
  print_values (proc, "edited:")
  print_program (proc, "after the room moved:")
  Session:save_state ("", false, false, false, false, false)
  close_session ()
elseif step == "reopen" then
  assert (load_session (dir, "check"))
  settle ()
  local proc = Session:route_by_name ("t"):nth_plugin (0)
  print_values (proc, "reopened:")
  print_program (proc, "reopened:")
  close_session ()
elseif step == "render" then
  -- A track of arg[3] channels, strict I/O when arg[4] is "on", holding
  -- two seconds of a sine bounced from Ardour's own generator, then the
  -- plug-in alone in its place; arg[5], when given, names the program a
  -- user picks the moment the plug-in is inserted.
  local channels, strict, program = tonumber (arg[3]), arg[4] == "on", arg[5]
  assert (create_session (dir, "check", 48000))
  local track = new_track (channels, strict)
  local gen = ARDOUR.LuaAPI.new_luaproc (Session, "SinGen")
  track:add_processor_by_index (gen, 0, nil, true)
  local region = track:bounce_range (0, 96000, ARDOUR.InterThreadInfo (), gen, true, "sine")
  track:remove_processor (gen, nil, true)
  track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false)
  local proc = insert_plugin (track)
  local pi = proc:to_insert ()
  print (string.format ("%d-channel track, strict I/O %s: plug-in in=%d out=%d", channels,
                        strict and "on" or "off", pi:input_streams ():n_audio (), pi:output_streams ():n_audio ()))
  if program then
    local plug = pi:plugin (0)
    assert (plug:load_preset (plug:preset_by_label (program)))
    settle ()
    print_values (proc, "after " .. program .. ":")
  end
  Session:save_state ("", false, false, false, false, false)
  close_session ()
end
