-- The name entry: a text field for a player's name, with OK (shown only
-- while the field holds more than blanks) and Cancel. Opened with
-- DoModal("scripts/entername.lua") after setting gNameEntry = { title =
-- string-table label, name = the name to change, or nil for a new player,
-- whose field starts with a prompt that the first key or click clears }.
-- Returns { name = the name as typed, trimmed }, or something else (nil or
-- the Cancel button's name) when cancelled. A name left empty
-- after trimming, or one whose saved show another player already has (the
-- same name, or one differing only in case or in the characters a file
-- name drops), is refused here with a line saying why, which goes as soon
-- as the name is edited.

local kNameLength = 16
local kTextChanged = 7
local click, roll = "sfx/ButtonPush.ogg", "sfx/rollover.ogg"
local body = { "fonts/default.mvec", 16, Color(235, 235, 245) }
local faces = { "ui/button_normal.png", "ui/button_pressed.png", "ui/button_rollover.png" }
local centred = kHAlignCenter + kVAlignCenter

local entry = gNameEntry or {}
local prompt = entry.name == nil

local function Trimmed(name)
    return (string.gsub(name, "^%s*(.-)%s*$", "%1"))
end

local function PushButton(name, x, label, extra)
    local t = { name = name, x = x, y = 236, graphics = faces, scale = 0.9,
        sound = click, rolloversound = roll,
        SelectLayer(-1),
        Text{ name = "label", x = 6, y = 4, w = 132, h = 28, label = label, font = body, flags = centred },
    }
    for k, v in pairs(extra or {}) do
        t[k] = v
    end
    return Button(t)
end

-- A panel as large as the player choice it opens over, so none of that
-- dialog's buttons shows around it; the dialog itself is the smaller panel
-- in its middle.
Window{ name = "entername", x = kCenter, y = kCenter, w = 480, h = 400,
    Bitmap{ name = "cover", x = 0, y = 0, image = "ui/panel.png", alpha = true },
    Window{ name = "entername_body", x = 60, y = 50, w = 360, h = 300,
        Bitmap{ name = "panel", x = 0, y = 0, image = "ui/panel.png", alpha = true, scale = 0.75 },
        Text{ name = "txt_title", x = 20, y = 20, w = 320, h = 32, label = entry.title or "player_new_title",
            font = { "fonts/bold.mvec", 22, Color(255, 220, 120) }, flags = centred },
        Text{ name = "txt_hint", x = 20, y = 62, w = 320, h = 24, label = "player_name_hint", font = body,
            flags = centred },
        TextEdit{ name = "txt_name", x = 40, y = 110, w = 280, h = 30, length = kNameLength,
            clearinitial = prompt, enablewindow = "btn_ok",
            label = entry.name or GetString("player_name_prompt"),
            font = { "fonts/default.mvec", 20, Color(255, 255, 255) } },
        Text{ name = "txt_error", x = 20, y = 160, w = 320, h = 48, label = "",
            font = { "fonts/default.mvec", 15, Color(255, 150, 130) }, flags = centred },
        PushButton("btn_ok", 24, "player_ok", { default = true }),
        PushButton("btn_cancel", 192, "player_cancel", { close = true }),
    },
}()

EnableWindow("btn_ok", not prompt and entry.name ~= "")
RealSetFocus("txt_name")

-- A refused name is said why, and the field takes the keys again to mend it.
SetCommand("btn_ok", function()
    local name = Trimmed(GetLabel("txt_name"))
    if name == "" then
        SetLabel("txt_error", GetString("player_name_empty"))
        RealSetFocus("txt_name")
    elseif IsNameTaken(name, entry.name ~= nil) then
        SetLabel("txt_error", GetString("player_name_taken"))
        RealSetFocus("txt_name")
    else
        CloseWindow({ name = name })
    end
end)

-- Until the dialog closes: an edit of the name takes the last refusal's
-- line away. The dialog's closing is kept for DoModal, which waits for it.
DoFitToChildren()
local depth = GetWindowDepth()
repeat
    local m = WaitForMessage()
    if m ~= nil and m.type == kModalClosed then
        gClosedWindows[m.name] = true
    elseif m ~= nil and m.type == kTextChanged and m.name == "txt_name" then
        SetLabel("txt_error", "")
    end
until GetWindowDepth() < depth
